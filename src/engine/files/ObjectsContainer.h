#pragma once

#include "engine/story/IStory.h"

namespace Quillmark {

// The decoded objects resource of a story file: its story objects in index order (object ids are
// indices into this array). A Protobuf file's FictionObjectsContainer message and a NETBinary
// file's ObjectsContainer record both decode to it.
struct ObjectsContainer {
  IStory::ObjectList objects;
};

}  // namespace Quillmark
