#pragma once

// Raw DEFLATE (RFC 1951: no zlib or gzip wrapper), the compressed form of save data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillmark::Deflate {

/// Corrupt, truncated or oversized compressed data.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

/// Output limit for data of unknown origin: far above any save, far below what hurts.
inline constexpr std::size_t kDefaultInflateLimit = 64u << 20;

/// Compresses with the best (size-favouring) level.
std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> bytes);

/// Decompresses one complete raw DEFLATE stream written at any level. Throws Error when the data is
/// corrupt, ends early, is followed by other bytes, or would inflate to more than `maxOutput` bytes
/// (checked while inflating, so a small hostile input cannot make it allocate more).
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> compressed,
                                  std::size_t maxOutput = kDefaultInflateLimit);

}  // namespace Quillmark::Deflate
