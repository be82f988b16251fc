#pragma once

#include "platform/input/PointerHandlers.h"
#include "platform/ui/EventList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

template <class T>
class FieldList;

// A control that raises onClick when tapped while interactable.
class Button final : public Selectable, public IPointerClickHandler {
 public:
  static void Fields(FieldList<Button>& fields);  // authored fields of templates

  EventList<> onClick;

  void OnPointerClick(const PointerEventData& event) override;
};

// A two-state control; a tap flips it. onValueChanged is raised with the new state on every change.
class Toggle final : public Selectable, public IPointerClickHandler {
 public:
  static void Fields(FieldList<Toggle>& fields);  // authored fields of templates

  EventList<bool> onValueChanged;

  bool isOn() const { return m_isOn; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value) { m_isOn = value; }

  void OnPointerClick(const PointerEventData& event) override;

 private:
  bool m_isOn = true;
};

}  // namespace Platform
