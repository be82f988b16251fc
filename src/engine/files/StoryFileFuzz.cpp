/*
 * Feeds one input to both decoders and checks that encoding what was decoded is stable.
 */
#include "engine/files/StoryFileFuzz.h"

#include <cstdlib>
#include <span>

#include "engine/files/ProtobufStoryCodec.h"
#include "engine/files/StoryFileError.h"

int FuzzStoryFile(const uint8_t* data, size_t size) {
  using Quillmark::ProtobufStoryCodec;
  const std::span<const uint8_t> bytes(data, size);
  try {
    ProtobufStoryCodec::DecodeInfos(bytes);
  } catch (const Quillmark::StoryFileError&) {
  }
  // A separate try, so bytes refused as an info file still reach the object decoder.
  try {
    const auto objects = ProtobufStoryCodec::DecodeObjects(bytes);
    const std::string written = ProtobufStoryCodec::EncodeObjects(objects);
    const auto again = ProtobufStoryCodec::DecodeObjects(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(written.data()), written.size()));
    // Compared with the first encoding, not with the input, whose field order may differ from the
    // writer's.
    if (ProtobufStoryCodec::EncodeObjects(again) != written) std::abort();
  } catch (const Quillmark::StoryFileError&) {
  }
  return 0;
}
