#pragma once

#include <string_view>

#include "platform/input/Input.h"

namespace Platform {

// Implemented by controls that take typed text while they are selected (input fields).
class IKeyboardHandler {
 public:
  virtual ~IKeyboardHandler() = default;
  virtual void OnTextInput(std::string_view utf8) = 0;
  virtual void OnKey(KeyCode key) = 0;
};

}  // namespace Platform
