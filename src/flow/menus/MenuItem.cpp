/*
 * Holds one menu choice as text and tells listeners when it changes, whether the change comes from
 * an action or from a linked input field.
 */
#include "flow/menus/MenuItem.h"

#include <charconv>

namespace Quillmark {

void MenuItem::Fields(Platform::FieldList<MenuItem>& f) {
  QM_FIELD(f, m_value);
  QM_FIELD(f, input);
}

void MenuItem::Awake() {
  Platform::InputField* field = input.Get();
  if (!field) return;
  // Text already in the field wins over the authored value; otherwise the field takes that value
  // silently.
  if (!field->text().empty())
    m_value = field->text();
  else
    field->SetTextWithoutNotify(m_value);
  m_inputListener = field->onValueChanged.Add([this](const std::string& text) { SetValue(text); });
}

void MenuItem::OnDestroy() {
  if (Platform::InputField* field = input.Get()) field->onValueChanged.Remove(m_inputListener);
}

void MenuItem::SetValue(std::string value) {
  // Setting the same value again raises no event.
  if (value == m_value) return;
  m_value = std::move(value);
  onChanged.Invoke(m_value);
}

int32_t MenuItem::AsInt(int32_t fallback) const {
  int32_t number = 0;
  const char* end = m_value.data() + m_value.size();
  const auto [stop, error] = std::from_chars(m_value.data(), end, number);
  // The whole text must be a number that fits: "12" gives 12, while "12a", " 12", "" and
  // "99999999999" give the fallback.
  return error == std::errc() && stop == end && !m_value.empty() ? number : fallback;
}

void SetItemAction::Fields(Platform::FieldList<SetItemAction>& f) {
  QM_FIELD(f, item);
  QM_FIELD(f, value);
}

void SetItemAction::Execute() {
  if (MenuItem* target = item.Get()) target->SetValue(value);
}

}  // namespace Quillmark
