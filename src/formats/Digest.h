#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::Digest {

/// SHA-1 of `bytes` as 40 lower-case hexadecimal digits, first byte first.
std::string Sha1Hex(std::span<const std::uint8_t> bytes);
/// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);
std::string Sha256Hex(std::string_view text);

/// Lower-case hexadecimal, two digits per byte.
std::string ToHex(std::span<const std::uint8_t> bytes);

/// `count` bytes from the system's cryptographic random generator; throws std::runtime_error when it
/// cannot deliver.
std::vector<std::uint8_t> RandomBytes(std::size_t count);

}  // namespace Quillmark::Digest
