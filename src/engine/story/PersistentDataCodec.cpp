#include "engine/story/PersistentDataCodec.h"

#include <stdexcept>

namespace Quillmark {

// One byte per object, 0 or 1, until the container is written as an object graph.
std::vector<uint8_t> EncodePersistentData(const std::vector<PersistentData>& container) {
  std::vector<uint8_t> bytes;
  bytes.reserve(container.size());
  for (const auto& data : container) bytes.push_back(data.used ? 1 : 0);
  return bytes;
}

std::vector<PersistentData> DecodePersistentData(std::span<const uint8_t> bytes, const std::string& source) {
  std::vector<PersistentData> container;
  container.reserve(bytes.size());
  for (uint8_t byte : bytes) {
    if (byte > 1) throw std::runtime_error("Persistent data file " + source + " is damaged");
    container.push_back(PersistentData{byte == 1});
  }
  return container;
}

}  // namespace Quillmark
