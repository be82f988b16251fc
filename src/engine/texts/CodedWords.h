#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/IGameDataHolder.h"
#include "engine/texts/CodedWord.h"
#include "engine/texts/CodedWordsGenerator.h"
#include "platform/core/Component.h"

namespace Quillmark {

// The coded-word dictionary of the scene, read from the resource "CodedWords" with the translations
// of the story language at the time it is made; each word gets a new invented form every time.
// One per scene: made on first use on a new object "Coded Words"; a second one removes itself.
//
// A game keeps what its players have decoded: the invented forms and the unlocked translations are
// saved with it (as a game-data holder: "CodedWords", key to invented form, and "CodedWordsDecoded",
// key to translation index), so a resumed game reads as it was played, in the language now chosen.
class CodedWords : public Platform::Component, public IGameDataHolder {
 public:
  static constexpr std::string_view s_resourcePath = "CodedWords";
  static constexpr std::string_view s_formsKey = "CodedWords";
  static constexpr std::string_view s_decodedKey = "CodedWordsDecoded";

  // The live dictionary, made when the scene has none.
  static CodedWords& instance();
  // The live dictionary, or null when none was made.
  static CodedWords* existing() { return s_instance; }

  // Words of the table that the dictionary does not hold are ignored. Throws std::runtime_error
  // naming the entry when it cannot be read; nothing is changed then.
  void LoadData(const Nrbf::Hashtable& data) override;
  void SaveData(Nrbf::Hashtable& data) override;

  // The current form of the first word with that key; empty text for an unknown key.
  std::string GetWordValue(std::string_view key) const;
  // Unlocks the translation at index on every word with that key.
  void UpdateTraduction(std::string_view key, int index);
  std::string GenerateCoded(const std::string& from);

  const std::vector<CodedWord>& words() const { return m_words; }

  // The words of the resource with their language-0 translations and no invented forms (tools).
  static std::vector<CodedWord> Get();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline CodedWords* s_instance = nullptr;
  std::vector<CodedWord> m_words;
  std::unique_ptr<ICodedWordsGenerator> m_generator;
};

// The words of a coded-words document, each with the translations of one language. Throws
// std::runtime_error naming `origin` when the document is not one.
struct CodedWordEntry {
  std::string key;
  std::vector<std::string> translations;
};
std::vector<CodedWordEntry> ParseCodedWords(std::string_view xml, int language, std::string_view origin);

}  // namespace Quillmark
