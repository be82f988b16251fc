/*
 * Computes SHA digests with OpenSSL, writes bytes as hexadecimal text and draws random bytes. The
 * public hash functions differ only in algorithm and input type and share HashHex, which ends in
 * ToHex. A failure reported by OpenSSL becomes an exception, not a short result.
 */
#include "formats/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace Quillmark::Digest {

namespace {

std::string HashHex(const EVP_MD* algorithm, const void* data, std::size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest, &length, algorithm, nullptr) != 1) {
    throw std::runtime_error("digest computation failed");
  }
  // The buffer fits the largest digest, so only the part OpenSSL filled is used: 20 bytes for
  // SHA-1, 32 for SHA-256.
  return ToHex(std::span<const std::uint8_t>(digest, length));
}

}  // namespace

std::string ToHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // The high half goes first: 0xA7 gives "a7".
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

std::string Sha1Hex(std::span<const std::uint8_t> bytes) { return HashHex(EVP_sha1(), bytes.data(), bytes.size()); }

std::string Sha256Hex(std::span<const std::uint8_t> bytes) { return HashHex(EVP_sha256(), bytes.data(), bytes.size()); }

std::string Sha256Hex(std::string_view text) { return HashHex(EVP_sha256(), text.data(), text.size()); }

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t done = 0;
  while (done < count) {
    // RAND_bytes takes its count as an int, so larger requests are split.
    const std::size_t chunk = std::min<std::size_t>(count - done, INT_MAX);
    if (RAND_bytes(bytes.data() + done, static_cast<int>(chunk)) != 1) {
      throw std::runtime_error("the system random generator failed");
    }
    done += chunk;
  }
  return bytes;
}

}  // namespace Quillmark::Digest
