#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/story/IStory.h"

namespace Quillmark {

// Decodes a story file's objects straight from the wire bytes into the engine's objects, without
// building a message per object first: the common case of loading a story. It reads the field
// forms a well-formed file holds (each field with its own wire type, unknown fields skipped) and
// gives up, answering nothing, on anything else: bytes that do not parse, groups, a field of a
// known number in another wire type, a value outside its range, a missing class. The caller then
// decodes the same bytes through the generated messages, which tell the fault exactly as before,
// or decode what this reader declined. Effects are read the same way, by EffectCodec::DecodeWire.
class StoryWireDecoder {
 public:
  static std::optional<IStory::ObjectList> Decode(std::span<const uint8_t> bytes);
};

}  // namespace Quillmark
