#pragma once
// Hashes, random values, password hashing and the bounded inflate of uploaded saves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmark::Server {

std::string Sha1Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);
// `bytes` random bytes from the system's generator, as lower-case hex.
std::string RandomHex(size_t bytes);
std::int32_t RandomSeed();
bool ConstantTimeEquals(std::string_view a, std::string_view b);

struct PasswordCost {
  unsigned long long opsLimit;
  size_t memLimit;
  static PasswordCost Interactive();
};

// Argon2id in libsodium's self-describing string form (algorithm, cost and salt included).
std::string HashPassword(std::string_view password, const PasswordCost& cost);
bool VerifyPassword(std::string_view password, const std::string& stored);

enum class InflateFailure { Broken, TooLarge };

// Raw DEFLATE (no zlib or gzip header). Nothing when the data is not a complete DEFLATE stream or
// would inflate to more than `maxBytes`: an upload can never make the server allocate past the bound.
// `why`, when given, receives which of the two it was.
std::optional<std::string> InflateRaw(std::string_view compressed, size_t maxBytes, InflateFailure* why = nullptr);
std::string DeflateRaw(std::string_view bytes);

}  // namespace Quillmark::Server
