#pragma once

#include <string_view>

namespace Quillmark {

// A class named by a setting ("Events Handler", "Coded Words Generator Type") may be written with
// its namespace, "Quillmark.DefaultEventsHandler", or without it.
inline std::string_view SettingClassName(std::string_view name) {
  constexpr std::string_view s_namespace = "Quillmark.";
  return name.starts_with(s_namespace) ? name.substr(s_namespace.size()) : name;
}

}  // namespace Quillmark
