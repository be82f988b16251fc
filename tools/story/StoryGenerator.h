#pragma once

#include <cstdint>
#include <string>

namespace Quillmark::StoryTool {

// Writes the source of a synthetic story of any size: every object reachable from the start,
// every Protobuf effect class with its fields, placeholders, conditions and several languages.
// For benchmarks and round-trip tests, where hand-written stories are too small.
class StoryGenerator {
 public:
  struct Options {
    int objects = 1000;
    uint32_t seed = 1;
    std::string file = "Generated/Story";
  };

  static std::string Source(const Options& options);
};

}  // namespace Quillmark::StoryTool
