/*
 * Sizes the place-name label to its text: Awake measures the authored margin once, and Set adds it
 * to the preferred width of each new name.
 */
#include "scenery/BackgroundName.h"

#include "platform/Log.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void BackgroundName::Fields(Platform::FieldList<BackgroundName>& fields) {
  QM_FIELD(fields, hideOnEmptyName);
  QM_FIELD(fields, emptyWidth);
}

void BackgroundName::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  m_text = GetComponentInChildren<Platform::Text>(true);
  if (!m_rectTransform || !m_text) {
    Platform::Log::Error("The place-name label needs a layout box and a text among its children", gameObject().name);
    return;
  }
  // A box 200 wide around a text of 150 gives a margin of 50, so a later text of 80 makes the box
  // 130 wide.
  m_margin = m_rectTransform->rect().width - m_text->preferredWidth();
}

void BackgroundName::Set(const std::string& name) {
  if (!m_rectTransform || !m_text) return;
  m_text->SetText(name);
  const float extra = name.empty() ? (hideOnEmptyName ? 0.0f : static_cast<float>(emptyWidth)) : m_margin;
  m_rectTransform->SetWidth(extra + m_text->preferredWidth());
}

}  // namespace Quillmark
