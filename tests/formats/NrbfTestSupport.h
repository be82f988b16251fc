/*
 * Supplies the stream tests with input in two ways: it loads whole sample files from the source
 * tree, or builds a stream by hand. The builder's calls append to one public buffer and return the
 * builder, so they can be chained. A complete stream starts with Header, continues with records
 * and closes with End.
 */
#pragma once

#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmark::Nrbf::Testing {

inline std::vector<std::uint8_t> LoadSample(const std::string& name) {
  const std::string path = std::string(QM_SOURCE_DIR) + "/tests/formats/data/nrbf-samples/" + name + ".bin";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("missing test data " + path);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Little-endian stream builder for hand-made streams in tests.
class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) {
      // The cast to unsigned keeps the shift plain for negative values; 258 becomes 02 01 00 00.
      data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    return *this;
  }
  Bytes& Str(const std::string& s) {
    // The length takes one byte, so s must be shorter than 128 bytes; the format spreads longer
    // lengths over several bytes.
    data.push_back(static_cast<std::uint8_t>(s.size()));
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  /// Serialization header for root id 1.
  Bytes& Header(std::int32_t root = 1) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
  Bytes& End() { return U8(11); }

  std::vector<std::uint8_t> data;
};

}  // namespace Quillmark::Nrbf::Testing
