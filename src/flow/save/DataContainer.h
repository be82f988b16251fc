#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmark {

/// The upload form of one game-data table: its game-data bytes compressed with raw DEFLATE, and the
/// SHA-1 of those same bytes (40 lower-case hex digits), made together from one encoding.
struct DataContainer {
  std::vector<std::uint8_t> compressedData;
  std::string hash;
};

}  // namespace Quillmark
