/*
 * Makes invented words by joining randomly drawn three-character syllables; the source word is not
 * read, so the same word can give a different result on each call.
 */
#include "engine/texts/CodedWordsGenerator.h"

#include "engine/settings/SettingClassName.h"
#include "platform/Random.h"

namespace Quillmark {

static_assert(AlienWordsGenerator::s_syllables.size() == 300, "a hundred syllables of three characters");

std::unique_ptr<ICodedWordsGenerator> ICodedWordsGenerator::Create(std::string_view qualifiedName) {
  if (SettingClassName(qualifiedName) == "AlienWordsGenerator") return std::make_unique<AlienWordsGenerator>();
  return nullptr;
}

std::string AlienWordsGenerator::Generate(const std::string& /*word*/) {
  const int32_t syllables = Platform::Random::Range(2, 5);
  const int32_t hyphen = Platform::Random::Range(0, 6);
  std::string word;
  for (int32_t i = 0; i < syllables; ++i) {
    if (hyphen == 1 && i == syllables - 1) word += '-';
    const auto k = static_cast<size_t>(Platform::Random::Range(0, 100));
    // The upper bound of the draw is exclusive, so k is 0 to 99 and the last cut starts at 297; k
    // = 2 takes characters 6 to 8, "rif".
    word += s_syllables.substr(3 * k, 3);
  }
  return word;
}

}  // namespace Quillmark
