#pragma once

#include <ostream>
#include <string>

#include "tools/story/Diagnostics.h"

namespace Quillmark::StoryTool {

// Play-tests written as data: a file names the story's sources and holds tests, each a seed, the
// players' choices (ids or texts) and what must hold after them (the ending, the story file,
// tags, counters, lines shown). Each test plays through the engine's Story as `simulate` does.
class PlayTest {
 public:
  // Runs every test of one file: "ok"/"FAIL" lines on out, each failure on diagnostics at the
  // line of the test file it comes from, with the transcript around it. Returns the failures.
  static int RunFile(const std::string& path, std::ostream& out, Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
