#pragma once

#include <string>

#include "flow/menus/MenuItem.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/core/Ref.h"
#include "platform/ui/InputField.h"
#include "toolkit/lists/List.h"

// What the online menus' actions read from their controls; empty when the control is not set.
namespace Helper::UI {

inline std::string Typed(const Platform::Ref<Platform::InputField>& field) {
  return field ? field->text() : std::string();
}

inline std::string Selected(const Platform::Ref<List>& list) { return list ? list->m_value : std::string(); }

// A choice's player index in decimal.
inline std::string PlayerIndex(const Platform::Ref<Quillmark::MenuItem>& item) {
  return std::to_string(item ? item->AsInt(0) : 0);
}

// The interface text of a key in the current language; a text that is no key (a transport error,
// say) is shown as it is.
inline std::string InterfaceText(const std::string& key) {
  const auto text = Quillmark::HardCodedMessages::FindMessage(key);
  return text && !text->empty() ? *text : key;
}

// The same with `value` in the text's place "{0}".
inline std::string InterfaceText(const std::string& key, const std::string& value) {
  std::string words = InterfaceText(key);
  if (const size_t at = words.find("{0}"); at != std::string::npos) words.replace(at, 3, value);
  return words;
}

}  // namespace Helper::UI
