/*
 * Converts persistent records to bytes and back in two steps: StoryNrbf maps records to an object
 * graph, and Nrbf maps the graph to bytes.
 */
#include "engine/story/PersistentDataCodec.h"

#include <stdexcept>

#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"

namespace Quillmark {

std::vector<uint8_t> EncodePersistentData(const std::vector<PersistentData>& container) {
  return Nrbf::Write(StoryNrbf::FromPersistentData(container));
}

std::vector<PersistentData> DecodePersistentData(std::span<const uint8_t> bytes, const std::string& source) {
  try {
    // Parsing and mapping both stand inside the try, so an Nrbf::Error from either names the
    // source.
    return StoryNrbf::ToPersistentData(Nrbf::Read(bytes));
  } catch (const Nrbf::Error& error) {
    throw std::runtime_error("Persistent data file " + source + " is damaged: " + error.what());
  }
}

}  // namespace Quillmark
