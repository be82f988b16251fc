#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/story/PersistentData.h"

namespace Quillmark {

// The bytes of a persistent-data file: a binary object graph, an ObjectsContainer whose objects are the
// PersistentData records of a story file's objects, in index order.
std::vector<uint8_t> EncodePersistentData(const std::vector<PersistentData>& container);
// Throws std::runtime_error naming `source` when the bytes are not such a container.
std::vector<PersistentData> DecodePersistentData(std::span<const uint8_t> bytes, const std::string& source);

}  // namespace Quillmark
