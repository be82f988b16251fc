#pragma once

// The byte format of save and checkpoint files: the game-data table (a Hashtable) encoded as a stream,
// wrapped as the single Byte array of an outer stream. The inner bytes are what is hashed and compressed.

#include "formats/nrbf/Collections.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillmark::Nrbf {

/// The game-data bytes of a table.
std::vector<std::uint8_t> EncodeGameData(const Hashtable& table);
/// The table of game-data bytes; throws FormatError for a malformed stream and Error for a stream whose
/// root is not a Hashtable.
Hashtable DecodeGameData(std::span<const std::uint8_t> gameData);

/// The outer stream around game-data bytes: header, one ArraySinglePrimitive of Byte, MessageEnd.
std::vector<std::uint8_t> WrapGameData(std::span<const std::uint8_t> gameData);
/// The game-data bytes inside an outer stream; throws FormatError when the stream is malformed and Error
/// when its root is not a Byte array.
std::vector<std::uint8_t> UnwrapGameData(std::span<const std::uint8_t> file);

}  // namespace Quillmark::Nrbf
