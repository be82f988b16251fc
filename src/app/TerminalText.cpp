/*
 * Shapes text by counting code points instead of bytes. Wrap does the line breaking; WrapAfter and
 * Bubble choose its width, then add the lead or the spaces.
 */
#include "app/TerminalText.h"

#include <cctype>
#include <sstream>

namespace Quillmark::App {

std::string StripMarkup(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const size_t close = text.find('>', i);
      // A '<' opens a tag only with a letter or '/' right behind it and a '>' further on, so "a <
      // b" stays whole.
      const bool tag = close != std::string::npos && i + 1 < text.size() &&
                       (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/');
      if (tag) {
        i = close;
        continue;
      }
    }
    plain += text[i];
  }
  return plain;
}

size_t DisplayLength(const std::string& text) {
  size_t length = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // once.
  for (unsigned char c : text) length += (c & 0xC0) != 0x80 ? 1 : 0;
  return length;
}

std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::stringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::stringstream words(paragraph);
    std::string word;
    std::string line;
    while (words >> word) {
      // A word longer than the width is not split; it gets a line of its own.
      if (!line.empty() && DisplayLength(line) + 1 + DisplayLength(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  // Empty text still gives one line, so WrapAfter has a place for its lead.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::vector<std::string> WrapAfter(const std::string& lead, const std::string& text, size_t width) {
  const size_t indent = DisplayLength(lead);
  // The comparison keeps the unsigned subtraction from wrapping around; with width 80 and a lead
  // of 5 the text gets 75.
  std::vector<std::string> lines = Wrap(text, width > indent + 8 ? width - indent : 8);
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = (i == 0 ? lead : std::string(indent, ' ')) + lines[i];
  return lines;
}

std::vector<std::string> Bubble(const std::string& text, size_t screenWidth, bool right) {
  const size_t width = screenWidth * 2 / 3;
  std::vector<std::string> lines = Wrap(StripMarkup(text), width > 8 ? width : 8);
  if (right)
    for (auto& line : lines) {
      const size_t length = DisplayLength(line);
      // On a screen 60 wide a line of 10 gets 49 spaces and ends one column before the edge.
      if (length < screenWidth) line = std::string(screenWidth - length - 1, ' ') + line;
    }
  return lines;
}

}  // namespace Quillmark::App
