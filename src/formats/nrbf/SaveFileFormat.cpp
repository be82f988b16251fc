/*
 * Composes the reader, the writer and the Hashtable conversion into the two layers of the save
 * format, so loading runs UnwrapGameData and then DecodeGameData.
 */
#include "formats/nrbf/SaveFileFormat.h"

#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace Quillmark::Nrbf {

std::vector<std::uint8_t> EncodeGameData(const Hashtable& table) { return Write(table.ToValue()); }

Hashtable DecodeGameData(std::span<const std::uint8_t> gameData) { return Hashtable::FromValue(Read(gameData)); }

std::vector<std::uint8_t> WrapGameData(std::span<const std::uint8_t> gameData) {
  return Write(ArrayObject::Bytes({gameData.begin(), gameData.end()}));
}

std::vector<std::uint8_t> UnwrapGameData(std::span<const std::uint8_t> file) {
  const Value root = Read(file);
  // IsArray must come first, since AsArray throws its own, less specific error for anything else.
  if (!root.IsArray() || !root.AsArray().holdsBytes() || root.AsArray().shape != ArrayShape::Single) {
    throw Error("the outer stream holds " + root.Describe() + ", not an array of bytes");
  }
  return std::move(root.AsArray().bytes);
}

}  // namespace Quillmark::Nrbf
