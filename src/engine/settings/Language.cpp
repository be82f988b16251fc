/*
 * Keeps the list of language names and the index of the current one, and announces each change.
 * Both the start-up choice and the lookup by name end in SetLanguage(int32_t), the one place where
 * the index changes and listeners are told.
 */
#include "engine/settings/Language.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/settings/SystemLanguage.h"
#include "platform/Log.h"

namespace Quillmark {

void Language::OnServiceAwake() {
  try {
    m_languages = EngineSettings::instance().GetStringList("Languages");
  } catch (const std::exception& e) {
    Platform::Log::Error(e.what(), gameObject().name);
  }
  // Each attempt returns false when the name is not listed, which leads to the next one. If the
  // list could not be read it is empty, all three are passed over and the index stays -1.
  if (SetLanguage(SystemLanguageName())) return;
  if (SetLanguage("English")) return;
  if (!m_languages.empty()) SetLanguage(0);
}

void Language::SetLanguage(int32_t index) {
  if (index == m_current) return;
  if (index < 0 || index >= count()) {
    Platform::Log::Warning("There is no language " + std::to_string(index) + ": the languages are 0 to " +
                               std::to_string(count() - 1) + "; the language stays " + lang(),
                           gameObject().name);
    return;
  }
  // The index is stored before anyone is notified, so a listener that asks for index() or lang()
  // gets the new language.
  m_current = index;
  FictionLanguage::SetIndex(index);
  const std::string name = lang();
  Changing().Invoke(name);
  m_onChange.Invoke(index);
}

bool Language::SetLanguage(std::string_view language) {
  // "french" and "FRENCH" name French: people type names as they come.
  const auto same = [language](const std::string& name) {
    // The four-iterator form also compares lengths, so "Eng" does not match "English". The casts
    // matter because std::tolower is undefined for negative char values.
    return std::equal(name.begin(), name.end(), language.begin(), language.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  for (size_t i = 0; i < m_languages.size(); ++i) {
    if (same(m_languages[i])) {
      SetLanguage(static_cast<int32_t>(i));
      // True means the name is listed, even when it was already current and nothing was raised.
      return true;
    }
  }
  return false;
}

Platform::EventList<std::string_view>& Language::Changing() {
  static Platform::EventList<std::string_view> event;
  return event;
}

std::string Language::GetLanguageNameAt(int32_t index) const {
  if (index < 0 || index >= count()) return {};
  return m_languages[static_cast<size_t>(index)];
}

std::string Language::Abbreviation(std::string_view language) {
  if (language == "French") return "fr";
  if (language == "German") return "de";
  if (language == "Spanish") return "es";
  if (language == "Russian") return "ru";
  if (language == "Korean") return "ko";
  if (language == "Chinese") return "zh-Hans";
  return "en";
}

}  // namespace Quillmark
