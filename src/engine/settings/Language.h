#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ProcessService.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// The current language of the interface and of the stories. One instance for the process, made on
// first use on the scene object "Language" and kept across scene loads. At creation it takes the
// names of the setting "Languages" (in language-index order) and chooses the device's language,
// else "English", else the first. Main thread only.
class Language : public Platform::ProcessService<Language> {
 public:
  static constexpr std::string_view s_objectName = "Language";

  // -1 until a language is chosen.
  int32_t index() const { return m_current; }
  // The current name; empty while none is chosen.
  std::string lang() const { return GetLanguageNameAt(m_current); }
  // "fr", "de", "es", "ru", "ko", "zh-Hans", or "en" for every other language.
  std::string langAbbreviation() const { return Abbreviation(lang()); }
  int32_t count() const { return static_cast<int32_t>(m_languages.size()); }

  // Nothing when index is already current. Otherwise stories load in the new language from their
  // next file, Changing is raised (the interface texts reload), then OnChange. An index outside the
  // list is refused with a warning.
  void SetLanguage(int32_t index);
  // The first language of that name, whatever the case of its letters; nothing when there is none.
  // Returns whether one matched.
  bool SetLanguage(std::string_view language);
  // Empty outside 0 … count − 1.
  std::string GetLanguageNameAt(int32_t index) const;

  // Raised with the new index after each change.
  Platform::EventList<int32_t>& OnChange() { return m_onChange; }

  // Raised with the new language's name on every change, before OnChange: the pieces above the
  // engine that follow the language (the interface texts) subscribe here once for the process.
  static Platform::EventList<std::string_view>& Changing();

  static std::string Abbreviation(std::string_view language);

 protected:
  void OnServiceAwake() override;

 private:
  std::vector<std::string> m_languages;
  int32_t m_current = -1;
  Platform::EventList<int32_t> m_onChange;
};

}  // namespace Quillmark
