/*
 * Turns a game-data table into bytes through the Nrbf encoder and passes bytes on to the digest
 * and deflate code, keeping no state between calls.
 */
#include "flow/save/DataManagerUtility.h"

#include "formats/Deflate.h"
#include "formats/Digest.h"
#include "formats/nrbf/SaveFileFormat.h"
#include "formats/nrbf/Writer.h"

namespace Quillmark {

std::vector<std::uint8_t> DataManagerUtility::ConvertToBytesArray(const Nrbf::Value& root) { return Nrbf::Write(root); }

std::vector<std::uint8_t> DataManagerUtility::ConvertToBytesArray(const GameDataTable& table) {
  return Nrbf::EncodeGameData(table);
}

std::string DataManagerUtility::ComputeSHA1HashOf(std::span<const std::uint8_t> bytes) {
  return Digest::Sha1Hex(bytes);
}

// Encodes the table anew on each call, so code that also needs the bytes should encode once and
// hash those, as ComputeHashAndCompress does.
std::string DataManagerUtility::ComputeSHA1HashOf(const GameDataTable& table) {
  return ComputeSHA1HashOf(ConvertToBytesArray(table));
}

std::vector<std::uint8_t> DataManagerUtility::Compress(std::span<const std::uint8_t> bytes) {
  return Deflate::Compress(bytes);
}

std::vector<std::uint8_t> DataManagerUtility::Decompress(std::span<const std::uint8_t> bytes) {
  return Deflate::Inflate(bytes);
}

DataContainer DataManagerUtility::ComputeHashAndCompress(const GameDataTable& table) {
  const auto bytes = ConvertToBytesArray(table);
  // The hash covers the uncompressed encoding, so it has to be compared after Decompress, not
  // against the compressed bytes.
  return DataContainer{Compress(bytes), ComputeSHA1HashOf(bytes)};
}

}  // namespace Quillmark
