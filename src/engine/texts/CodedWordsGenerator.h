#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Quillmark {

// Makes the invented form of a coded word.
class ICodedWordsGenerator {
 public:
  virtual ~ICodedWordsGenerator() = default;
  virtual std::string Generate(const std::string& word) = 0;

  // The generator of the named class (with or without its namespace), or null for an unknown name.
  static std::unique_ptr<ICodedWordsGenerator> Create(std::string_view qualifiedName);
};

// Invented words of two to four syllables from a fixed list of a hundred, one in six hyphenated
// before its last syllable. Draws from the general random generator, so words differ between runs.
class AlienWordsGenerator final : public ICodedWordsGenerator {
 public:
  static constexpr std::string_view s_syllables =
      "ActtisrifkomAlmnalkilgulAneldurmanAsalmtelsemAvoensumAzalcerzocBarraxamgalBarsulendelaBartardagris"
      "BilkesgulrylBrourtalnalCamadkessavCormimnogtarCronbanlephinDanarbkilbonDanrishbanmasDuradbartro"
      "DurkurkilkarEladargamondElajacamkessEramrintarFedineholmasFedtalalaronFirmerbriltaGalsenxedanGamthfiramGany";

  std::string Generate(const std::string& word) override;
};

}  // namespace Quillmark
