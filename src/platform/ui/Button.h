#pragma once

#include "platform/input/PointerHandlers.h"
#include "platform/ui/Color.h"
#include "platform/ui/EventList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

template <class T>
class FieldList;

// A control that raises onClick when tapped while interactable. With colour states authored, it
// tints the image on its object by state: normal, highlighted (pointer over it), pressed, disabled.
class Button final : public Selectable,
                     public IPointerClickHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler {
 public:
  static void Fields(FieldList<Button>& fields);  // authored fields of templates

  EventList<> onClick;
  bool colorTint = false;  // set when a colour state is authored
  Color normalColor = Color::White();
  Color highlightedColor = Color::White();
  Color pressedColor = Color::White();
  Color disabledColor = Color::White();
  // Drawn as highlighted without the pointer over it: the control the keyboard would press.
  bool focused = false;

  void OnPointerClick(const PointerEventData& event) override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerEnter(const PointerEventData& event) override;
  void OnPointerExit(const PointerEventData& event) override;

  // The colour of the current state.
  Color StateColor() const;

 protected:
  void OnDisable() override;
  void LateUpdate() override;

 private:
  bool m_pressed = false;
  bool m_hovered = false;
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
