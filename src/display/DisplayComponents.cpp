/*
 * Fills two tables at start-up: component types by the name that scene and template files use, and
 * settings records by the object that receives them. The first lets a file create a component from
 * a string. The second stores a finder for each record, which searches for its target only when it
 * is called.
 */
#include "display/DisplayComponents.h"

#include "display/AnimationBase.h"
#include "display/AutoContinue.h"
#include "display/Buttons.h"
#include "display/Chunk.h"
#include "display/ContinueHint.h"
#include "display/DisplayParts.h"
#include "display/DisplaySettings.h"
#include "display/EndScreen.h"
#include "display/FBExtension.h"
#include "display/Feedbacks.h"
#include "display/FictionButton.h"
#include "display/GameMenu.h"
#include "display/MessageFadeOut.h"
#include "display/MessagesCreator.h"
#include "display/MobileFlow.h"
#include "display/MobileUIManager.h"
#include "display/ReadingBack.h"
#include "display/Recipients.h"
#include "display/SkinAnimation.h"
#include "display/TypingCue.h"
#include "engine/settings/ConfigurationFactory.h"
#include "platform/core/Find.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

namespace {

template <class T>
ConfigurationFactory::Finder FinderOf() {
  // The search runs at each call and nothing is kept, so registration can come before a scene
  // exists and a later scene's object is found too. T must convert to IAdjustableObject.
  return []() -> IAdjustableObject* { return Platform::FindObjectOfType<T>(true); };
}

}  // namespace

void RegisterDisplayComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  r.Register<MobileUIManager>("MobileUIManager");
  r.Register<MobileFlow>("MobileFlow");
  r.Register<Chunk>("Chunk");
  r.Register<MessagesCreator>("MessagesCreator");
  r.Register<MobileButtons>("MobileButtons");
  r.Register<FictionButton>("FictionButton");
  // Keys leave out the C++ namespace, here and for AnimationHelper, Slide and SlideUp, so a class
  // name must be unique across namespaces. Renaming a class must leave its key alone, or files
  // that use it no longer match.
  r.Register<FictionButtonExtensions::FBFullTextExtension>("FBFullTextExtension");
  r.Register<Recipients>("Recipients");
  r.Register<FeedbacksContainer>("FeedbacksContainer");
  r.Register<GraphicFeedback>("GraphicFeedback");
  r.Register<PlayerInputFeedback>("PlayerInputFeedback");
  r.Register<OtherPlayerTurnFeedback>("OtherPlayerTurnFeedback");
  r.Register<WaitingValidationFeedback>("WaitingValidationFeedback");
  r.Register<ReceivedMessageFeedback>("ReceivedMessageFeedback");
  r.Register<TypingCue>("TypingCue");
  r.Register<SkAnimation::AnimationHelper>("AnimationHelper");
  r.Register<Animation::Slide>("Slide");
  r.Register<Animation::SlideUp>("SlideUp");
  r.Register<MessageFadeOut>("MessageFadeOut");
  r.Register<Panels>("Panels");
  r.Register<Panel>("Panel");
  r.Register<HideGameText>("HideGameText");
  r.Register<ItalicRemover>("ItalicRemover");
  r.Register<SafeAreaResize>("SafeAreaResize");
  r.Register<ScrollRectUtilities>("ScrollRectUtilities");
  r.Register<EndScreen>("EndScreen");
  r.Register<AutoContinue>("AutoContinue");
  r.Register<ContinueHint>("ContinueHint");
  r.Register<ReadingBack>("ReadingBack");
  r.Register<GameMenu>("GameMenu");

  RegisterDisplaySettings();
  // The first argument must match the record's name exactly, as it is what ties the record to its
  // finder.
  ConfigurationFactory::RegisterTarget("UI Manager Data", FinderOf<UIManager>());
  ConfigurationFactory::RegisterTarget("Flow Data", FinderOf<Flow>());
  ConfigurationFactory::RegisterTarget("Buttons Data", FinderOf<Buttons>());
}

}  // namespace Quillmark
