/*
 * Turns the process locale into a language name. The environment lookup picks one locale string,
 * whose leading language code is then searched for in a fixed table.
 */
#include "engine/settings/SystemLanguage.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace Quillmark {

namespace {

constexpr std::string_view kUnknown = "Unknown";

// ISO 639 codes to the names the "Languages" setting uses.
constexpr std::array<std::pair<std::string_view, std::string_view>, 47> s_names = {{
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},         {"en", "English"},       {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},        {"fi", "Finnish"},       {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hi", "Hindi"},      {"hr", "SerboCroatian"},
    {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hu", "Hungarian"},  {"id", "Indonesian"},
    {"in", "Indonesian"},    {"is", "Icelandic"},     {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},        {"lt", "Lithuanian"},    {"lv", "Latvian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"nl", "Dutch"},      {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},    {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"sv", "Swedish"},       {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"zh", "Chinese"},
}};

}  // namespace

// "pt_BR.UTF-8" is cut at the underscore to "pt" and gives "Portuguese". The whole code must
// match, so "fil_PH" becomes "fil" and gives "Unknown" rather than the "Finnish" of "fi". "C"
// becomes "c", which has no entry either.
std::string LanguageNameFromLocale(std::string_view locale) {
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto& [iso, name] : s_names)
    if (iso == code) return std::string(name);
  return std::string(kUnknown);
}

std::string SystemLanguageName(const std::function<const char*(const char*)>& getenv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    // The first variable with a value decides, even if its language has no name: LC_ALL=C with
    // LANG=fr_FR gives "Unknown", not "French". An empty variable counts as unset.
    if (value && *value) return LanguageNameFromLocale(value);
  }
  return std::string(kUnknown);
}

std::string SystemLanguageName() {
  return SystemLanguageName([](const char* variable) { return std::getenv(variable); });
}

}  // namespace Quillmark
