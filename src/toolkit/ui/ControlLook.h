#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"

namespace Platform {
class CanvasGroup;
class GameObject;
}  // namespace Platform

namespace Helper::UI {

// Shows the state of the control on its object: dimmed while it cannot be used, and, for a toggle,
// `mark` shown while it is on.
class ControlLook : public Platform::Component {
 public:
  static constexpr float s_dimmed = 0.4f;

  Platform::Ref<Platform::GameObject> mark;

  static void Fields(Platform::FieldList<ControlLook>& f);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Platform::Ref<Platform::CanvasGroup> m_group;
};

}  // namespace Helper::UI
