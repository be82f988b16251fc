#pragma once

#include "flow/save/DataContainer.h"
#include "flow/save/GameDataTable.h"

#include "formats/nrbf/Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Quillmark {

/// Encoding, hashing and compression of saved data. Any thread, on data no other thread touches.
class DataManagerUtility {
 public:
  /// The binary-object encoding of a graph (a table: its game-data bytes).
  static std::vector<std::uint8_t> ConvertToBytesArray(const Nrbf::Value& root);
  static std::vector<std::uint8_t> ConvertToBytesArray(const GameDataTable& table);

  /// SHA-1 as 40 lower-case hex digits.
  static std::string ComputeSHA1HashOf(std::span<const std::uint8_t> bytes);
  static std::string ComputeSHA1HashOf(const GameDataTable& table);

  /// Raw DEFLATE at the best level; Decompress reads any level and refuses more than `maxOutput`
  /// bytes of output (throws Deflate::Error).
  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes);
  static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> bytes);

  /// Encodes the table once; the hash and the compressed form are of those same bytes.
  static DataContainer ComputeHashAndCompress(const GameDataTable& table);
};

}  // namespace Quillmark
