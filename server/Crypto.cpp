/*
 * Wraps OpenSSL digests, libsodium random values and password hashing, and zlib's raw DEFLATE
 * behind functions that take and return plain strings. Digests and random bytes leave through one
 * hex helper, while every function that uses libsodium first passes through a shared
 * initialisation check. Failed hashing or set-up throws, whereas bad compressed input is an
 * ordinary empty result.
 */
#include "Crypto.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sodium.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace Quillmark::Server {

namespace {

// Writes two digits per byte, high half first: 0x3C gives 3 and 12, so "3c".
std::string Hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    out[2 * i] = digits[data[i] >> 4];
    out[2 * i + 1] = digits[data[i] & 15];
  }
  return out;
}

void EnsureSodium() {
  // The static runs sodium_init once, even when several threads arrive together. It returns 1 when
  // already initialised, so only a negative result counts as failure, and that failure is
  // remembered for later calls.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string Sha1Hex(std::string_view bytes) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return Hex(digest, sizeof digest);
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return Hex(digest, sizeof digest);
}

std::string RandomHex(size_t bytes) {
  EnsureSodium();
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return Hex(buffer.data(), buffer.size());
}

std::int32_t RandomSeed() {
  EnsureSodium();
  // The bound is exclusive, so seeds run from 0 to 2147483646 and the cast never yields a negative
  // number.
  return static_cast<std::int32_t>(randombytes_uniform(0x7FFFFFFF));
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // CRYPTO_memcmp reads all the bytes wherever the first difference is, so the time taken does not
  // tell how much of a guess matched.
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

PasswordCost PasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

// Each call draws a new salt, so hashing the same password twice gives different strings; check a
// password with VerifyPassword, not by comparing hashes.
std::string HashPassword(std::string_view password, const PasswordCost& cost) {
  EnsureSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opsLimit, cost.memLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool VerifyPassword(std::string_view password, const std::string& stored) {
  EnsureSodium();
  // Cost and salt are read from the stored string, so hashes made with another PasswordCost still
  // verify. A string that cannot be parsed counts as a mismatch.
  return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::optional<std::string> InflateRaw(std::string_view compressed, size_t maxBytes, InflateFailure* why) {
  bool tooLarge = false;
  z_stream stream{};
  // Negative window bits select raw DEFLATE with a 32 KiB window.
  if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
  std::string out;
  char chunk[16384];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t produced = sizeof chunk - stream.avail_out;
    // Checked before appending, so the output never grows past the bound. With maxBytes 20000, a
    // first chunk of 16384 leaves room for 3616 more; 3617 is refused.
    if (out.size() + produced > maxBytes) {
      tooLarge = true;
      break;
    }
    out.append(chunk, produced);
    if (rc == Z_OK && produced == 0 && stream.avail_in == 0) {
      rc = Z_DATA_ERROR;  // input ended before the stream did
      break;
    }
  }
  inflateEnd(&stream);
  if (rc != Z_STREAM_END || tooLarge) {
    if (why) *why = tooLarge ? InflateFailure::TooLarge : InflateFailure::Broken;
    return std::nullopt;
  }
  return out;
}

std::string DeflateRaw(std::string_view bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate could not start");
  // deflateBound gives the worst-case size, which lets a single Z_FINISH call complete the stream;
  // the resize below trims the rest.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace Quillmark::Server
