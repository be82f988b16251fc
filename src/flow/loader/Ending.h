#pragma once

#include "engine/system/FictionStateObject.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// Ends the story on screen: at a dead end reached through an ending effect it posts
// "LaunchEnding", which raises onEnding when the presentation queue gets to it, after everything
// posted before it has been shown.
class Ending : public FictionStateObject {
 public:
  // Set up by the scene (the end panel, the credits...).
  Platform::EventList<> onEnding;

  void OnDeadEnd(bool ending) override;
};

}  // namespace Quillmark
