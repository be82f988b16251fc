/*
 * Turns colour text into channel values. Parse takes one of two paths: text without a leading '#'
 * is looked up in a fixed table of names, ignoring case, and the rest is read as hexadecimal
 * digits whose count selects the format. Text that fits neither path gives an empty result rather
 * than an exception.
 */
#include "platform/ui/Color.h"

#include <array>
#include <cctype>
#include <utility>

namespace Platform {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Names must be in lower case here, because Parse folds only its input before comparing. "green"
// is the half-bright one; full green is "lime".
constexpr std::array<std::pair<std::string_view, Color>, 12> kNamed{{
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},
    {"green", {0, 128.0f / 255, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"grey", {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}},
    {"orange", {1, 165.0f / 255, 0, 1}},
    {"purple", {128.0f / 255, 0, 128.0f / 255, 1}},
}};

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '#') {
    for (const auto& [name, color] : kNamed) {
      // Equal lengths keep the index below valid for both strings.
      if (name.size() != text.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size() && same; ++i)
        same = name[i] == std::tolower(static_cast<unsigned char>(text[i]));
      if (same) return color;
    }
    return std::nullopt;
  }
  const std::string_view hex = text.substr(1);
  // All digits are checked first, so the lambdas below never compute with HexDigit's −1.
  for (char c : hex)
    if (HexDigit(c) < 0) return std::nullopt;
  auto pair = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
  // Times 17 repeats the digit: 'a' is 10, giving 170, the same as "aa".
  auto single = [&](size_t i) { return HexDigit(hex[i]) * 17 / 255.0f; };
  switch (hex.size()) {
    case 3:
      return Color{single(0), single(1), single(2), 1};
    case 6:
      return Color{pair(0), pair(2), pair(4), 1};
    case 8:
      return Color{pair(0), pair(2), pair(4), pair(6)};
    default:
      return std::nullopt;
  }
}

}  // namespace Platform
