/*
 * Looks up a message by key when the component wakes and again on each language change, through a
 * subscription held until it is destroyed.
 */
#include "flow/menus/MessageText.h"

#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void MessageText::Fields(Platform::FieldList<MessageText>& f) { QM_FIELD(f, key); }

void MessageText::Awake() {
  m_subscription = MultilangText::onLangChange().Add([this] { UpdateText(); });
  UpdateText();
}

void MessageText::OnDestroy() { MultilangText::onLangChange().Remove(m_subscription); }

void MessageText::UpdateText() {
  const std::string text = HardCodedMessages::GetMessage(key);
  // The label is optional; listeners get the text even without one.
  if (Platform::Text* label = GetComponent<Platform::Text>()) label->SetText(text);
  onLangChanged.Invoke(text);
}

}  // namespace Quillmark
