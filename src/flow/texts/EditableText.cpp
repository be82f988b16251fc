/*
 * Swaps placeholders in a label for run-time text and remembers what now stands in each place, so
 * that the next update can find it again. Scene data fills the parts, Awake points them at their
 * placeholders, and UpdatePart moves the remembered text along with the label.
 */
#include "flow/texts/EditableText.h"

#include "flow/texts/MultilangText.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace Quillmark {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search text matches at every position, so the loop would never end.
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a replacement containing the searched text is
  // not replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

void EditableText::Fields(Platform::FieldList<EditableText>& f) {
  f.Add("parts", [](EditableText& self, const nlohmann::json& j) {
    if (!j.is_array()) throw Platform::FieldError("expects a list of {key, target}");
    self.parts.clear();
    for (const auto& part : j) {
      if (!part.is_object() || !part.contains("key") || !part.contains("target") || !part["key"].is_string() ||
          !part["target"].is_string())
        throw Platform::FieldError("expects every part to have a string key and target");
      self.parts.push_back({part["key"].get<std::string>(), part["target"].get<std::string>(), {}});
    }
  });
}

void EditableText::Awake() {
  m_text = GetComponent<Platform::Text>();
  // MultilangText sets the label before it raises this event, so the reset placeholders match what
  // the label then holds.
  if (auto* multilang = GetComponent<MultilangText>())
    m_subscription = multilang->onLangChanged.Add([this](const std::string&) { ResetParts(); });
  ResetParts();
}

void EditableText::OnDestroy() {
  if (auto* multilang = GetComponent<MultilangText>()) multilang->onLangChanged.Remove(m_subscription);
}

void EditableText::ResetParts() {
  for (auto& part : parts) part.currentTarget = part.target;
}

void EditableText::UpdatePart(const std::string& key, const std::string& text) {
  Platform::Text* label = m_text.Get();
  for (auto& part : parts) {
    if (part.key != key) continue;
    if (label) {
      std::string content = label->text();
      ReplaceAll(content, part.currentTarget, text);
      label->SetText(std::move(content));
    }
    part.currentTarget = text;
  }
}

void EditableTextUpdater::UpdateAll(const std::string& key, const std::string& text) {
  for (auto& editable : texts)
    if (EditableText* target = editable.Get()) target->UpdatePart(key, text);
}

}  // namespace Quillmark
