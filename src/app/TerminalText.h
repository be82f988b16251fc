#pragma once

#include <string>
#include <vector>

namespace Quillmark::App {

// Text shaping for the terminal: markup removed, lines wrapped at a width counted in characters
// (UTF-8 code points), and placed on the left or right of the screen.
std::string StripMarkup(const std::string& text);
std::vector<std::string> Wrap(const std::string& text, size_t width);
size_t DisplayLength(const std::string& text);
// The text wrapped after `lead` ("! ", "  1) "): the lead on the first line, as many spaces on the
// others, so that every line keeps within `width`.
std::vector<std::string> WrapAfter(const std::string& lead, const std::string& text, size_t width);
// Each line of text wrapped to at most two thirds of the screen; right-aligned when `right`.
std::vector<std::string> Bubble(const std::string& text, size_t screenWidth, bool right);

}  // namespace Quillmark::App
