#pragma once

#include <string>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// The story graph as Graphviz DOT: one cluster per story file, objects as nodes (start objects
// doubled, player lines coloured by player, endings red, dead ends orange, unreachable objects
// grey and dotted), children as edges, file switches as dashed edges to the start objects of the
// file they load, and a legend. With details, each edge into an object says what it needs to be
// offered (its tag and counter conditions) and what choosing it does (its effects).
class GraphWriter {
 public:
  static std::string Write(const std::vector<StorySource>& sources, bool details = false);
};

}  // namespace Quillmark::StoryTool
