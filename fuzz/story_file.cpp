// Any byte string given to the story-file decoder: objects or a clear story-file error, never a
// crash, a hang or an unbounded allocation.

#include "engine/files/StoryFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzStoryFile(data, size); }
