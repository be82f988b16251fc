/*
 * Keeps a feedback mark hidden until Show gets a non-empty line; an empty line hides it again and
 * leaves the label's old text in place.
 */
#include "display/TypingCue.h"

#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void TypingCue::Fields(Platform::FieldList<TypingCue>& fields) {
  QM_FIELD(fields, affectFlow);
  QM_FIELD(fields, text);
}

void TypingCue::Awake() {
  GraphicFeedback::Awake();
  SetActive(false);
}

void TypingCue::Show(const std::string& line) {
  if (Platform::Text* label = text.Get(); label && !line.empty()) label->SetText(line);
  SetActive(!line.empty());
}

}  // namespace Quillmark
