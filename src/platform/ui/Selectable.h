#pragma once

#include "platform/core/Component.h"

namespace Platform {

// Base of the controls: whether they react, and the keyboard focus they can take.
class Selectable : public Component {
 public:
  bool interactable = true;

  // Interactable itself, enabled on an active object, and allowed by its canvas groups.
  bool IsInteractable() const;

  // Called by the event system when the control gains or loses the selection.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace Platform
