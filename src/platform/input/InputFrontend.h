#pragma once

#include "platform/core/Application.h"
#include "platform/input/EventSystem.h"

namespace Platform {

// A frontend whose input phase feeds the event system: Poll() pushes what the device reported
// (Input::Push), then the frame's events are taken and routed. With nothing to poll (headless runs,
// tests) only injected events arrive.
class InputFrontend : public Frontend {
 public:
  void PollInput() final {
    Poll();
    EventSystem::RunFrame();
  }

 protected:
  virtual void Poll() {}
};

}  // namespace Platform
