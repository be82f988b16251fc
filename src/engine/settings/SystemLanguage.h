#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Quillmark {

// The device's language as a language name ("English", "French", "Chinese", ...), read from the
// process locale: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, as
// "ll_CC.encoding@modifier". "Unknown" when none is set, for "C" and "POSIX", and for a
// language without a name here.
std::string SystemLanguageName();
// The same from a given environment lookup (returns null for an unset variable).
std::string SystemLanguageName(const std::function<const char*(const char*)>& getenv);
// The language name of one locale string: "fr_FR.UTF-8" gives "French"; both Chinese scripts
// ("zh_CN", "zh_TW", "zh_Hant") give "Chinese".
std::string LanguageNameFromLocale(std::string_view locale);

}  // namespace Quillmark
