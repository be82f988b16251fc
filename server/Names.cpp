// What a name shown to another player may hold: a character name is seen in the partner's game,
// so it may not carry characters that move, hide or reorder the text around it.
#include <optional>
#include <vector>

#include "Context.h"

namespace Quillmark::Server {

namespace {

constexpr size_t kMaxAvatarNameCharacters = 64;

// The code points of UTF-8 text; nothing when the bytes are not well-formed UTF-8.
std::optional<std::vector<char32_t>> CodePoints(const std::string& text) {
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

// Control characters (C0, DEL, C1), the line and paragraph separators, non-characters, and the
// invisible format characters: bidirectional marks, embeddings, overrides and isolates, zero-width
// spaces and joiners, word joiners, invisible operators, the byte-order mark, tags.
bool Forbidden(char32_t c) {
  return c < 0x20 || Within(c, 0x7F, 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || Within(c, 0x600, 0x605) ||
         c == 0x6DD || c == 0x70F || c == 0x8E2 || c == 0x180E || Within(c, 0x200B, 0x200F) ||
         Within(c, 0x2028, 0x202E) || Within(c, 0x2060, 0x206F) || c == 0xFEFF || Within(c, 0xFFF9, 0xFFFB) ||
         Within(c, 0xFDD0, 0xFDEF) || c == 0x110BD || c == 0x110CD || Within(c, 0x1BCA0, 0x1BCA3) ||
         Within(c, 0x1D173, 0x1D17A) || Within(c, 0xE0000, 0xE0FFF) || (c & 0xFFFE) == 0xFFFE;
}

// Characters that show as nothing but space: a name of only these looks blank.
bool Blank(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x1680 || Within(c, 0x2000, 0x200A) || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || c == 0x2800;
}

}  // namespace

bool ValidAvatarName(const std::string& s) {
  const auto points = CodePoints(s);
  if (!points || points->empty() || points->size() > kMaxAvatarNameCharacters) return false;
  bool visible = false;
  for (const char32_t c : *points) {
    if (Forbidden(c)) return false;
    visible = visible || !Blank(c);
  }
  return visible;
}

}  // namespace Quillmark::Server
