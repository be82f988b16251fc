#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/GameResources.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

struct LintOptions {
  // The skin names the display knows; no skin check when absent.
  std::optional<std::set<std::string>> skins;
  // Coded-word keys with their number of translations; no coded-word check when absent.
  std::optional<std::map<std::string, int>> codedWords;
  // The files will be written in "Protobuf" mode, which cannot hold every effect.
  bool protobuf = true;
  // The game's "Languages" setting, which every story must list in the same order; no check when
  // absent.
  std::optional<std::vector<std::string>> gameLanguages;
  SourceLocation gameLanguagesWhere;
  // The game's resources: every background, sound, music, picture, character, cutscene, map place,
  // skin and coded word a story names must be there. No such check when absent.
  std::optional<GameResources> resources;
};

// Checks a set of sources that make one story (files that switch to each other share the tag
// and counter state, so tags and counters are checked across the whole set).
// Errors make the sources uncompilable; warnings point at what a playthrough would trip on.
class Linter {
 public:
  static void Check(const std::vector<StorySource>& sources, const LintOptions& options, Diagnostics& diagnostics);
  // The checks that compile needs (errors only) for one source.
  static void CheckErrors(const StorySource& source, const LintOptions& options, Diagnostics& diagnostics);
  // The errors between the files of one story: they must list the same languages in one order,
  // since a language index picks the same language in every file.
  static void CheckAcross(const std::vector<StorySource>& sources, Diagnostics& diagnostics);

  // What the children links make of a source's objects, by position: reached from the start
  // objects, launching an ending, a dead end where no ending was launched on every way to it.
  struct Shape {
    std::vector<bool> reachable;
    std::vector<bool> ending;
    std::vector<bool> deadEnd;
  };
  static Shape ShapeOf(const StorySource& source);
};

}  // namespace Quillmark::StoryTool
