/*
 * Switches a menu window on before playing its animations, and off from the callback of the first
 * animation it rewinds, or at once when the list holds no live animation.
 */
#include "flow/popup/PopupWindow.h"

namespace Quillmark {

void PopupWindow::Fields(Platform::FieldList<PopupWindow>& f) {
  QM_FIELD(f, m_enableAtStart);
  QM_FIELD(f, m_obj);
  QM_FIELD(f, m_animations);
}

Platform::GameObject* PopupWindow::Window() { return m_obj.Get() ? m_obj.Get() : &gameObject(); }

void PopupWindow::Start() {
  if (m_enableAtStart)
    Activate();
  else
    Window()->SetActive(false);
}

void PopupWindow::Activate() {
  Window()->SetActive(true);
  for (auto& animation : m_animations)
    if (auto* target = animation.Get()) target->Play();
}

void PopupWindow::Deactivate() {
  Platform::ShowHideAnimation* first = nullptr;
  for (auto& animation : m_animations) {
    Platform::ShowHideAnimation* target = animation.Get();
    if (!target) continue;
    if (first) {
      target->Rewind();
      continue;
    }
    first = target;
    // The rewind may outlast this component, so the callback holds a Ref and checks it before
    // touching the window.
    target->Rewind([self = Platform::Ref<PopupWindow>(this)] {
      if (PopupWindow* live = self.Get()) live->Window()->SetActive(false);
    });
  }
  if (!first) Window()->SetActive(false);
}

}  // namespace Quillmark
