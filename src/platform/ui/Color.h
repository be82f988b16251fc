#pragma once

#include <optional>
#include <string_view>

namespace Platform {

// A colour with four channels in [0, 1] (red, green, blue, opacity).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  friend constexpr bool operator==(const Color&, const Color&) = default;

  // "#RGB", "#RRGGBB", "#RRGGBBAA" or one of the usual colour names ("red", "white", ...);
  // nothing when the text is neither.
  static std::optional<Color> Parse(std::string_view text);
};

}  // namespace Platform
