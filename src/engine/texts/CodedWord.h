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
  // The index of the unlocked translation, as given to SetTraduction; absent while none is.
  std::optional<int> tradIndex() const { return m_tradIndex; }
  const std::vector<std::string>& values() const { return m_traductions; }

  // The unlocked translation, or the invented form while none is.
  const std::string& GetValue() const;
  // Unlocks the translation at index, limited to the translations there are.
  void SetTraduction(int index);
  // Replaces the invented form (a restored game reads as it was played).
  void SetCoded(std::string coded) { m_coded = std::move(coded); }

 private:
  std::string m_key;
  std::string m_coded;
  std::optional<std::string> m_currentTrad;
  std::optional<int> m_tradIndex;
  std::vector<std::string> m_traductions;
};

}  // namespace Quillmark
