#pragma once

#include <cstddef>
#include <cstdint>

// Fuzz entry point for story files in Protobuf mode: decodes the bytes as an objects resource and
// as an info resource. Bad input must end in StoryFileError; a file that decodes must encode and
// decode again to the same bytes. Anything else (a crash, another exception, a round trip that
// changes the file) aborts. Returns 0, as libFuzzer expects.
int FuzzStoryFile(const uint8_t* data, size_t size);
