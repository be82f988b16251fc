// Included by name from its own folder: the game server compiles this file without the game's
// include paths.
#include "CharacterNames.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace Quillmark {

namespace {

// The code points of UTF-8 text; nothing when the bytes are not well-formed UTF-8.
std::optional<std::vector<char32_t>> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    points.push_back(point);
    i += static_cast<size_t>(extra) + 1;
  }
  return points;
}

bool Within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool Joiner(char32_t c) { return c == kZeroWidthNonJoiner || c == kZeroWidthJoiner; }

// Control characters (C0, DEL, C1), the line and paragraph separators, non-characters, and the
// invisible format characters: bidirectional marks, embeddings, overrides and isolates, zero-width
// spaces, word joiners, invisible operators, the byte-order mark, tags. The two joiners are not
// here: where they may stand is a matter of their neighbours.
bool Forbidden(char32_t c) {
  return c < 0x20 || Within(c, 0x7F, 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || Within(c, 0x600, 0x605) ||
         c == 0x6DD || c == 0x70F || c == 0x8E2 || c == 0x180E || c == 0x200B || Within(c, 0x200E, 0x200F) ||
         Within(c, 0x2028, 0x202E) || Within(c, 0x2060, 0x206F) || c == 0xFEFF || Within(c, 0xFFF9, 0xFFFB) ||
         Within(c, 0xFDD0, 0xFDEF) || c == 0x110BD || c == 0x110CD || Within(c, 0x1BCA0, 0x1BCA3) ||
         Within(c, 0x1D173, 0x1D17A) || Within(c, 0xE0000, 0xE0FFF) || (c & 0xFFFE) == 0xFFFE;
}

// Characters that show as nothing but space: a name of only these looks blank.
bool Blank(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x1680 || Within(c, 0x2000, 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

// A neighbour a joiner may stand beside: something that shows (not space, not another joiner).
bool Visible(char32_t c) { return !Joiner(c) && !Blank(c); }

std::string CodePoint(char32_t c, size_t index) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return std::string(hex) + " (character " + std::to_string(index + 1) + ")";
}

}  // namespace

std::string CharacterNameProblem(std::string_view name) {
  const auto points = CodePoints(name);
  if (!points) return "it is not well-formed UTF-8";
  if (points->empty()) return "it is empty";
  if (points->size() > kMaxCharacterNameCharacters)
    return "it is " + std::to_string(points->size()) + " characters long, " +
           std::to_string(kMaxCharacterNameCharacters) + " at most";
  bool visible = false;
  for (size_t i = 0; i < points->size(); ++i) {
    const char32_t c = (*points)[i];
    if (Forbidden(c)) return CodePoint(c, i) + " is a control or invisible format character";
    if (Joiner(c) && (i == 0 || i + 1 == points->size() || !Visible((*points)[i - 1]) || !Visible((*points)[i + 1])))
      return CodePoint(c, i) + " joins nothing: a joiner stands between two visible characters";
    visible = visible || Visible(c);
  }
  return visible ? "" : "it is blank";
}

bool ValidCharacterName(std::string_view name) { return CharacterNameProblem(name).empty(); }

}  // namespace Quillmark
