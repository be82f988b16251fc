#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/files/Infos.h"
#include "engine/story/IStory.h"

namespace qm::story {
class FictionObjectsContainer;
}

namespace Quillmark {

// Story files in "Protobuf" mode: an objects resource is one FictionObjectsContainer message, an
// info resource one Infos message. Decoding creates each object and effect with its construction
// defaults, then applies the fields present. Errors throw StoryFileError naming the object, the
// effect and the field, but not the file: the loader adds that.
class ProtobufStoryCodec {
 public:
  // Objects in index order, not yet initialized (recipients still 1-based, as stored).
  // Rejects bytes that are not such a message, objects or effects without a class, children ids
  // outside the object array and values outside their field's range.
  static IStory::ObjectList DecodeObjects(std::span<const uint8_t> bytes);
  // Converts an already parsed message; its strings are moved out.
  static IStory::ObjectList FromMessage(qm::story::FictionObjectsContainer& message);
  static Infos DecodeInfos(std::span<const uint8_t> bytes);

  // Objects as loaded (not initialized). Written in the contract's writer order: every subtype
  // field before its message's own fields, repeated fields unpacked. Throws StoryFileError for an
  // object or effect that story files in this mode cannot hold.
  static std::string EncodeObjects(const IStory::ObjectList& objects);
  static qm::story::FictionObjectsContainer ToMessage(const IStory::ObjectList& objects);
  static std::string EncodeInfos(const Infos& infos);
};

}  // namespace Quillmark
