#pragma once

#include <cstdint>
#include <string_view>

namespace Platform {

// The engine's string-to-hash function: CRC-32 (zlib polynomial) of the name's UTF-8 bytes,
// read as a signed 32-bit integer. Story files store only these values, so it must never change.
int32_t StringToHash(std::string_view name);

}  // namespace Platform
