#pragma once

#include <string>
#include <string_view>

// What a character name, shown in the partner's game, may hold. The game checks a name before it
// asks for a room and the game server checks it again (it compiles this same file), so the two
// never disagree.
namespace Quillmark {

inline constexpr size_t kMaxCharacterNameCharacters = 64;

// Well-formed UTF-8 of 1 to 64 code points, not blank, with no control characters, no line or
// paragraph separators, no non-characters, and none of the invisible format characters that move,
// hide or reorder the text around them (bidirectional marks and controls, zero-width spaces, word
// joiners, tags, ...). The zero-width joiner and non-joiner are the exception: emoji sequences and
// the spelling of Persian or Indic names need them, so each is taken between two visible
// characters (not first, not last, not next to another joiner).
bool ValidCharacterName(std::string_view name);

// What is wrong with a name, in words that point at the character ("U+202E (character 4) is an
// invisible format character"); empty for a valid name.
std::string CharacterNameProblem(std::string_view name);

}  // namespace Quillmark
