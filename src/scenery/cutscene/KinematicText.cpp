/*
 * Changes a subtitle in two steps: ChangeText stores the text and rewinds the box's animation,
 * whose callback runs Switch to fill and show it. Without an animation the text changes at once.
 */
#include "scenery/cutscene/KinematicText.h"

#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void KinematicText::Awake() {
  m_animation = GetComponentInChildren<Platform::ShowHideAnimation>(true);
  m_background = GetComponentInChildren<Platform::Image>(true);
  m_text = GetComponentInChildren<Platform::Text>(true);
}

void KinematicText::ChangeText(const std::string& text) {
  // Stored rather than passed to the callback, so if another text arrives before Switch runs, the
  // latest one is shown.
  m_currentText = text;
  if (!m_animation) {
    Switch();
    return;
  }
  // The callback may run after this component is destroyed, so it checks a Ref instead of using
  // this.
  const Platform::Ref<KinematicText> self(this);
  m_animation->Rewind([self] {
    if (self) self->Switch();
  });
}

void KinematicText::Switch() {
  if (m_currentText.empty()) return;
  if (m_text) {
    // Set before measuring, because the background's height comes from the new text's preferred
    // height.
    m_text->SetText(m_currentText);
    if (m_background)
      if (auto* box = m_background->GetComponent<Platform::RectTransform>())
        box->SetHeight(m_text->preferredHeight() + static_cast<float>(padding));
  }
  if (m_animation) m_animation->Play();
}

void KinematicText::Hide() {
  if (m_animation) m_animation->Rewind();
}

}  // namespace Quillmark
