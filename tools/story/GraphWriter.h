#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// The story graph as Graphviz DOT: one cluster per story file, objects as nodes (start objects
// doubled, player lines coloured by player, endings red, dead ends orange, unreachable objects
// grey and dotted), children as edges, file switches as dashed edges to the start objects of the
// file they load, and a legend. With details, each edge into an object says what it needs to be
// offered (its tag and counter conditions) and what choosing it does (its effects).
// With coverage (what `simulate --coverage` wrote), edges are labelled with how often the games took
// them and the edges never taken stand out in magenta.
class GraphWriter {
 public:
  // "file#from -> to" -> times taken.
  using Coverage = std::map<std::string, int64_t>;

  static std::string Write(const std::vector<StorySource>& sources, bool details = false,
                           const Coverage* coverage = nullptr);
  static Coverage ReadCoverage(const std::string& text, const std::string& path, Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
