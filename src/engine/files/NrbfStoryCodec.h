#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/files/Infos.h"
#include "engine/story/IStory.h"
#include "formats/nrbf/Value.h"

namespace Quillmark {

// Story files in "NETBinary" mode: each resource is one binary object graph ([MS-NRBF]) whose
// root is an Infos record or an ObjectsContainer record ("objects": an array of story objects).
//
// Records are matched by the last component of their class name ("Quillmark.CustomPunchline" and
// "Authoring.CustomPunchline" are both a CustomPunchline), members by their field name, also in the
// forms "Base+name" (a field declared by a base class) and "<name>k__BackingField" (a property).
// Members a record lacks keep the construction default; a member of the wrong type, an unknown
// class and a child id outside the object array throw StoryFileError naming the object, the
// effect and the member.
class NrbfStoryCodec {
 public:
  static IStory::ObjectList DecodeObjects(std::span<const uint8_t> bytes);
  static Infos DecodeInfos(std::span<const uint8_t> bytes);
  // The bytes of an objects resource and of an info resource, as the decoders above read them.
  // Objects are written as stored (a custom punchline's recipient 1-based, as before Initialize).
  static std::vector<uint8_t> EncodeObjects(const IStory::ObjectList& objects);
  static std::vector<uint8_t> EncodeInfos(const Infos& infos);
  // One effect record (the effects in files and the queued effects of game saves).
  static std::shared_ptr<Effects::Effect> DecodeEffect(const Nrbf::Value& record);
};

}  // namespace Quillmark
