#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {

class Graphic;

// Base of the controls: whether they react, and the keyboard focus they can take.
class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the graphic that shows the control, when one does

  // Interactable itself, enabled on an active object, and allowed by its canvas groups.
  bool IsInteractable() const;

  // Called by the event system when the control gains or loses the selection.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace Platform
