#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Quillmark {

// The placeholders of a text as they resolved when it was made, in order: the placeholder as written
// between its brackets (kind hash and parameters, trimmed) and what it read. Only values that do not
// depend on the language are kept (counters, names; not coded words).
using PlaceholderValues = std::vector<std::pair<std::string, std::string>>;

// One displayed line and how to find it again: the story file, the object index in it, the
// kind of text ("Text", "EffectText", "Picture") and, for effect texts, the effect position.
struct PunchlineText {
  static constexpr const char* TextType = "Text";
  static constexpr const char* EffectTextType = "EffectText";
  static constexpr const char* PictureType = "Picture";

  PunchlineText() = default;
  PunchlineText(std::string text_, std::string file_, int32_t id_, std::string type_)
      : text(std::move(text_)), file(std::move(file_)), id(id_), type(std::move(type_)) {}
  // Copying "nothing" gives a record with every field absent.
  explicit PunchlineText(const PunchlineText* other) {
    if (other) *this = *other;
  }

  std::string text;
  std::string file;
  int32_t id = 0;
  std::string type;
  std::optional<std::string> additionnalData;
  // Kept so that a restored conversation reads as it was shown; not part of the record's own fields
  // in saves (the display keeps them under a key of their own).
  PlaceholderValues resolved;

  friend bool operator==(const PunchlineText&, const PunchlineText&) = default;
};

}  // namespace Quillmark
