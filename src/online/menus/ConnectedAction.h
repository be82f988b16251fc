#pragma once

#include "online/ui/NetworkAction.h"
#include "platform/core/TaskHandle.h"

namespace Helper::UI {

// A network action that needs a connection: without one it sends nothing and raises nothing, and
// its button, made non-interactable by the base step, becomes interactable again once the client is
// connected (so the player can try again).
class ConnectedAction : public NetworkAction {
 protected:
  // The base step; true when connected (the action goes on and sends).
  bool BeginConnected();

 private:
  Platform::Task RestoreWhenConnected();

  Platform::TaskHandle m_waiting;
};

}  // namespace Helper::UI
