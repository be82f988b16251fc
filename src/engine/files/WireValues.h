#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/repeated_field.h>

#include "engine/story/PlayersMask.h"

namespace qm::story {
class PlayersMask;
}

// Conversions shared by the story-file codecs between message values and the engine's types.
// Range checks throw StoryFileError naming the field; the callers add where the field is.
namespace Quillmark::WireValues {

// A byte field (priority, botPriority, delayed): 0..255.
uint8_t ToByte(uint32_t value, std::string_view field);
// A signed byte field (recipient): -128..127.
int8_t ToSignedByte(int32_t value, std::string_view field);
// An int16 field (players): -32768..32767.
int16_t ToShort(int32_t value, std::string_view field);
// A UTF-16 character field (symbols, behaviours, operators): one code unit, 0..65535.
char16_t ToChar(uint32_t value, std::string_view field);

inline std::vector<int32_t> ToVector(const google::protobuf::RepeatedField<int32_t>& values) {
  return {values.begin(), values.end()};
}

// Moves a string out of the parsed message, which is dropped after decoding; null stands for an
// absent field. Callers test presence before asking for the mutable string, which marks it present.
inline std::optional<std::string> TakeOptional(std::string* value) {
  if (!value) return std::nullopt;
  return std::move(*value);
}

// A mask sub-message merges into the mask the object already holds: without its field 1 the
// mask keeps its value (-1 for a new mask).
void MergeMask(const qm::story::PlayersMask& message, PlayersMask& into);
inline PlayersMask ReadMask(const qm::story::PlayersMask& message) {
  PlayersMask mask;
  MergeMask(message, mask);
  return mask;
}
// Always writes field 1: a mask's default (-1) is not zero, so a mask of 0 must be written to be
// read back as 0.
void WriteMask(const PlayersMask& mask, qm::story::PlayersMask& message);

}  // namespace Quillmark::WireValues
