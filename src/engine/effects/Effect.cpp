/*
 * Runs an effect at once or parks it in its story's queue: a delayed effect waits only when
 * Initialize has given it a story and a shared_ptr owns it, and otherwise logs an error and does
 * not run.
 */
#include "engine/effects/Effect.h"

#include <string>

#include "engine/settings/QuillmarkLogger.h"
#include "engine/story/IStory.h"
#include "platform/Log.h"

namespace Quillmark::Effects {

void Effect::Initialize(IStory* storyToUse, IFictionObject* obj, int32_t) {
  story = storyToUse;
  fictionObj = obj;
}

void Effect::Play(bool ignoreDelay) {
  // With delayed at 2, Play() queues the effect; EffectsQueue::Update counts 2, 1, 0 and then
  // calls Play(true), which must bypass the delay or the effect would queue itself again.
  if (delayed == 0 || ignoreDelay) {
    Execute();
    if (QuillmarkLogger::IsVerbose())
      QuillmarkLogger::Log("Effect", "Played " + std::string(TypeName()), QuillmarkLogger::None);
    return;
  }
  if (!story) {
    Platform::Log::Error("Delayed effect " + std::string(TypeName()) + " has no story to wait in: Initialize it first");
    return;
  }
  // The queue shares the effect with its object, so only an effect held by shared_ptr can wait.
  std::shared_ptr<Effect> self = weak_from_this().lock();
  if (!self) {
    Platform::Log::Error("Delayed effect " + std::string(TypeName()) + " is not held by a shared_ptr: it cannot wait");
    return;
  }
  story->AddEffectToQueue(std::move(self));
  if (QuillmarkLogger::IsVerbose())
    QuillmarkLogger::Log("Effect", "Delayed " + std::string(TypeName()) + " : " + std::to_string(delayed),
                         QuillmarkLogger::None);
}

}  // namespace Quillmark::Effects
