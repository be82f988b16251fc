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
  story->AddEffectToQueue(shared_from_this());
  if (QuillmarkLogger::IsVerbose())
    QuillmarkLogger::Log("Effect", "Delayed " + std::string(TypeName()) + " : " + std::to_string(delayed),
                         QuillmarkLogger::None);
}

}  // namespace Quillmark::Effects
