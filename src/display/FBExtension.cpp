/*
 * Links a component to the choice button above it and, on that link, builds a control that
 * switches the button between short and full text. Awake must find the button before OnEnable can
 * subscribe to it. After that, setting a line on the button resets the control, and clicks on the
 * control write back through ShowText and Resize.
 */
#include "display/FBExtension.h"

#include "display/FictionButton.h"
#include "engine/story/CustomPunchline.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace Quillmark::FictionButtonExtensions {

void FBExtension::Awake() {
  // Among the ancestors only: a button is never its own extension.
  if (Platform::GameObject* parent = gameObject().parent())
    m_fictionbutton = parent->GetComponentInParent<FictionButton>(true);
  SpecificAwake();
}

void FBExtension::OnEnable() {
  FictionButton* button = m_fictionbutton.Get();
  // Subscribes once and stays subscribed while disabled: FBFullTextExtension switches its own
  // object off for a line without custom button text and needs a later onSet to switch it on
  // again.
  if (m_subscribed || !button) return;
  m_subscribed = true;
  Platform::Ref<FBExtension> self(*this);
  m_onSet = button->onSet.Add([self](const CustomPunchline& obj) {
    if (FBExtension* extension = self.Get()) extension->OnFictionSet(obj);
  });
  m_onClick = button->onClick.Add([self] {
    if (FBExtension* extension = self.Get()) extension->OnFictionClick();
  });
}

void FBExtension::OnDestroy() {
  if (FictionButton* button = m_fictionbutton.Get(); button && m_subscribed) {
    button->onSet.Remove(m_onSet);
    button->onClick.Remove(m_onClick);
  }
}

void FBFullTextExtension::SpecificAwake() {
  m_button = GetComponent<Platform::Button>();
  if (Platform::Button* button = m_button.Get()) {
    Platform::Ref<FBFullTextExtension> self(*this);
    m_listener = button->onClick.Add([self] {
      if (FBFullTextExtension* extension = self.Get()) extension->OnClick();
    });
  }
}

void FBFullTextExtension::OnDestroy() {
  if (Platform::Button* button = m_button.Get()) button->onClick.Remove(m_listener);
  FBExtension::OnDestroy();
}

void FBFullTextExtension::OnFictionSet(const CustomPunchline& obj) {
  m_current = &obj;
  // FictionButton::Set has already shown the short text when it raises onSet, so folded is the
  // matching state.
  m_full = false;
  gameObject().SetActive(obj.HasCustomButtonText());
  ShowState();
}

void FBFullTextExtension::ShowState() {
  // "+" opens the full line, "−" (U+2212) folds it back to the button's text.
  if (Platform::Text* label = GetComponentInChildren<Platform::Text>(true)) label->SetText(m_full ? "\u2212" : "+");
}

void FBFullTextExtension::OnClick() {
  FictionButton* button = m_fictionbutton.Get();
  if (!button || !m_current) return;
  // m_full still holds the state before the tap: false shows the full text and then becomes true.
  button->ShowText(m_full ? m_current->GetButtonText() : m_current->GetText());
  m_full = !m_full;
  ShowState();
  button->Resize();
}

}  // namespace Quillmark::FictionButtonExtensions
