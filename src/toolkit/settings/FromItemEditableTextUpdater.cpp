/*
 * Turns a setting's change event into label text. The listener reads the setting's current value,
 * formats it by type, and passes it with keyToEdit to UpdateAll. A value of a type that has no
 * text form leaves the labels as they were.
 */
#include "toolkit/settings/FromItemEditableTextUpdater.h"

#include <charconv>
#include <optional>

#include "toolkit/settings/Setting.h"

namespace Quillmark {

namespace {

// A control's value as a label shows it: "0.5", "3", "True".
std::optional<std::string> ValueText(const Nrbf::Value& value) {
  if (value.IsString()) return value.AsString();
  if (const auto* f = value.Get<float>()) {
    char buffer[32];
    // to_chars writes the shortest text that reads back as the same float and ignores the locale:
    // 0.5 gives "0.5", where to_string would give "0.500000".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *f);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(*f);
  }
  if (const auto* i = value.Get<int32_t>()) return std::to_string(*i);
  if (const auto* b = value.Get<bool>()) return *b ? "True" : "False";
  return std::nullopt;
}

}  // namespace

void FromItemEditableTextUpdater::Fields(Platform::FieldList<FromItemEditableTextUpdater>& f) {
  // An inherited member, named through the derived class for the field list.
  std::vector<Platform::Ref<EditableText>> FromItemEditableTextUpdater::*inheritedTexts =
      &FromItemEditableTextUpdater::texts;
  f.Add("texts", inheritedTexts);
  QM_FIELD(f, item);
  QM_FIELD(f, keyToEdit);
}

void FromItemEditableTextUpdater::Awake() {
  if (Setting* setting = item.Get())
    m_subscription = setting->onChanged.Add([this] {
      // The setting is resolved again on each event, because the Ref may have emptied since Awake.
      const Setting* source = item.Get();
      if (!source) return;
      if (auto text = ValueText(source->value())) UpdateAll(keyToEdit, *text);
    });
}

void FromItemEditableTextUpdater::OnDestroy() {
  if (Setting* setting = item.Get()) setting->onChanged.Remove(m_subscription);
}

}  // namespace Quillmark
