#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Quillmark {

// A word of the invented language: it reads as its invented form until the story unlocks one of
// its translations.
class CodedWord {
 public:
  CodedWord(std::string key, std::string coded, std::vector<std::string> traductions)
      : m_key(std::move(key)), m_coded(std::move(coded)), m_traductions(std::move(traductions)) {}

  const std::string& key() const { return m_key; }
  const std::string& coded() const { return m_coded; }
  const std::optional<std::string>& trad() const { return m_currentTrad; }
  const std::vector<std::string>& values() const { return m_traductions; }

  // The unlocked translation, or the invented form while none is.
  const std::string& GetValue() const;
  // Unlocks the translation at index, limited to the translations there are.
  void SetTraduction(int index);

 private:
  std::string m_key;
  std::string m_coded;
  std::optional<std::string> m_currentTrad;
  std::vector<std::string> m_traductions;
};

}  // namespace Quillmark
