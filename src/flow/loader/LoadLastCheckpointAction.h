#pragma once

#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// Puts the game loader's last checkpoint in place of the save file (see
// GameLoader::LoadLastCheckpoint), then raises onLoaded, which the scene wires to opening the game
// scene again so that the game resumes from it. Without a game loader in the scene nothing is
// copied and onLoaded is not raised.
class LoadLastCheckpointAction : public Platform::MenuAction {
 public:
  Platform::EventList<> onLoaded;

  void Execute() override;
};

}  // namespace Quillmark
