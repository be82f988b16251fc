/*
 * Supplies one shared list of UTF-8 names, each with the verdict a name check has to reach and a
 * short reason for it. CharacterNameCases() builds the list on its first call and returns the same
 * read-only list from then on; Repeated() makes the names at the length limit. The rows run from
 * ordinary names through lengths, blanks and control or invisible characters to the joiners, which
 * are valid between two visible characters and invalid at an end, doubled, after a space or before
 * an override.
 */
#pragma once

// Character names and whether they may be shown to the partner: one table that the game's command
// line and the server's requests are both held to, so the two agree.
#include <string>
#include <vector>

namespace Quillmark::Testing {

struct CharacterNameCase {
  std::string name;
  bool valid;
  const char* why;
};

// Appends `text` whole each time, so a two-byte character stays intact; a count of zero or less
// gives an empty string.
inline std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

inline const std::vector<CharacterNameCase>& CharacterNameCases() {
  // A hex escape takes in every hex digit after it, so "A\xE2\x80\x8B" and "da" are two literals:
  // d and a would otherwise join the escape. The override row needs no split, as g is no hex
  // digit. The length limit counts characters, not bytes: 64 two-byte letters are 128 bytes and
  // pass, 65 fail.
  static const std::vector<CharacterNameCase> cases = {
      {"Ada", true, "plain"},
      {"Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m", true, "accents and a space"},
      {"\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x8D", true, "ideographs"},
      {Repeated("\xC3\xA9", 64), true, "64 characters, 128 bytes"},
      {Repeated("\xC3\xA9", 65), false, "65 characters"},
      {Repeated("a", 64), true, "64 letters"},
      {Repeated("a", 65), false, "65 letters"},
      {"", false, "empty"},
      {"   ", false, "spaces only"},
      {"\xC2\xA0\xE3\x80\x80", false, "no-break and ideographic space only"},
      {"Ada\tLovelace", false, "tab"},
      {"Ada\x7F", false, "delete"},
      {"Ada\xC2\x85", false, "C1 next line"},
      {"Ada\xC2\x9B", false, "C1 control sequence introducer"},
      {"evil\xE2\x80\xAEgnp.exe", false, "right-to-left override"},
      {"\xE2\x81\xA6"
       "Ada\xE2\x81\xA9",
       false, "isolates"},
      {"A\xE2\x80\x8B"
       "da",
       false, "zero-width space"},
      {"A\xE2\x81\xA0"
       "da",
       false, "word joiner"},
      {"A\xE2\x80\x8E"
       "da",
       false, "left-to-right mark"},
      {"\xEF\xBB\xBF"
       "Ada",
       false, "byte-order mark"},
      {"Ada\xE2\x80\xA8", false, "line separator"},
      {"Ada\xF3\xA0\x80\x81", false, "tag character"},
      // The joiners, between two visible characters.
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", true, "family emoji (joiners)"},
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xE2\x9A\x95\xEF\xB8\x8F", true, "health worker emoji (joiner, selector)"},
      {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x91\xA8", true,
       "couple emoji (joiner after a selector)"},
      {"\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88\xD8\xA7\xD9\x87\xD9\x85", true, "Persian (non-joiner)"},
      {"\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7", true, "Devanagari half form (joiner)"},
      {"\xE2\x80\x8D"
       "Ada",
       false, "joiner first"},
      {"Ada\xE2\x80\x8C", false, "non-joiner last"},
      {"\xE2\x80\x8D", false, "a joiner alone"},
      {"A\xE2\x80\x8D\xE2\x80\x8D"
       "da",
       false, "joiner doubled"},
      {"A\xE2\x80\x8C\xE2\x80\x8D"
       "da",
       false, "non-joiner then joiner"},
      {"Ada \xE2\x80\x8D"
       "Bea",
       false, "joiner after a space"},
      {"Ada\xE2\x80\x8D\xE2\x80\xAE"
       "Bea",
       false, "joiner before an override"},
  };
  return cases;
}

}  // namespace Quillmark::Testing
