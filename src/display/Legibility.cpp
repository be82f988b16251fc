/*
 * Measures contrast from relative luminance and mixes a colour toward black or white until it
 * meets a minimum. WithLegibleColors applies this to the hex colour tags of a text and copies
 * everything else unchanged.
 */
#include "display/Legibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quillmark {

namespace {

double Channel(float value) {
  const double c = std::clamp(static_cast<double>(value), 0.0, 1.0);
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Platform::Color c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }

std::string Hex(Platform::Color c) {
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

}  // namespace

double ContrastRatio(Platform::Color a, Platform::Color b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Platform::Color Legible(Platform::Color color, Platform::Color background, double minimum) {
  if (ContrastRatio(color, background) >= minimum) return color;
  // At luminance 0.18 black gives 0.23 / 0.05 = 4.6 and white 1.05 / 0.23 = 4.57, so the chosen
  // end can reach the default 4.5 on any background.
  const Platform::Color toward = Luminance(background) > 0.18 ? Platform::Color::Black() : Platform::Color::White();
  // The least mix toward black or white that is legible enough, found by halving.
  float low = 0, high = 1;
  // `high` is a mix that passed, or 1 if none did, so an unreachable minimum ends at plain black
  // or white.
  for (int i = 0; i < 20; ++i) {
    const float mid = (low + high) / 2;
    (ContrastRatio(Platform::Color::Lerp(color, toward, mid), background) >= minimum ? high : low) = mid;
  }
  Platform::Color legible = Platform::Color::Lerp(color, toward, high);
  legible.a = color.a;
  return legible;
}

std::string WithLegibleColors(std::string_view markup, Platform::Color background, double minimum) {
  static constexpr std::string_view s_open = "<color=#";
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t tag = markup.find(s_open, at);
    if (tag == std::string_view::npos) break;
    const size_t close = markup.find('>', tag);
    if (close == std::string_view::npos) break;
    // Keeps the '#' in the value: for "<color=#FF0000>" it takes 7 characters from position 7.
    // Longer or shorter forms fail the size test below and stay as written.
    const std::string_view value = markup.substr(tag + s_open.size() - 1, close - tag - s_open.size() + 1);
    out.append(markup.substr(at, tag - at));
    const auto color = Platform::Color::Parse(value);
    // A little above the minimum: written as whole bytes, the colour must still reach it.
    if (color && value.size() == 7)
      out += "<color=" + Hex(Legible(*color, background, minimum + 0.05)) + ">";
    else
      out.append(markup.substr(tag, close - tag + 1));
    at = close + 1;
  }
  // Also copies an unclosed tag, since the loop stops before moving `at` past it.
  out.append(markup.substr(at));
  return out;
}

}  // namespace Quillmark
