#pragma once

#include <string>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// The story graph as Graphviz DOT: one cluster per story file, objects as nodes (start objects
// doubled, player lines coloured by player, endings red), children as edges, file switches as
// dashed edges to the start objects of the file they load.
class GraphWriter {
 public:
  static std::string Write(const std::vector<StorySource>& sources);
};

}  // namespace Quillmark::StoryTool
