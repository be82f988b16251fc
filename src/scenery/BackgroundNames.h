#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Quillmark {

// The display names of the backgrounds in one language, read from the "Backgrounds" document:
// each child of /Container/content is an entry whose "key" is a background's name and whose
// "values" holds one "string" per language, in the order of the languages.
class BackgroundNames {
 public:
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Throws Error naming `file` when the document is not XML or has no /Container/content. An entry
  // without a string for the language reads as an empty name.
  static BackgroundNames Parse(std::string_view xml, int32_t languageIndex, const std::string& file);
  // The names from the text resource "Backgrounds"; none when the resource is missing or unreadable
  // (logged).
  static BackgroundNames Load(int32_t languageIndex);

  // Empty text for a background without an entry.
  std::string Find(const std::string& background) const;
  size_t size() const { return m_names.size(); }

 private:
  std::map<std::string, std::string, std::less<>> m_names;
};

}  // namespace Quillmark
