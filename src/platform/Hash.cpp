/*
 * Runs zlib's CRC-32 over the whole name in one call; an empty name gives 0.
 */
#include "platform/Hash.h"

#include <zlib.h>

namespace Platform {

int32_t StringToHash(std::string_view name) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
  return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

}  // namespace Platform
