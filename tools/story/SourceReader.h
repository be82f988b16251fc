#pragma once

#include <optional>
#include <string>

#include "tools/story/Diagnostics.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// Reads a story source (YAML). Faults of form (wrong types, unknown keys, effects or fields, bad
// conditions, placeholders) go to the diagnostics with their file:line:column; the whole file is
// read so that every fault is reported at once. Faults that need the whole story (children, ids,
// translations) are the linter's.
class SourceReader {
 public:
  // nullopt when the file cannot be read or is not YAML (reported in the diagnostics).
  static std::optional<StorySource> ReadFile(const std::string& path, Diagnostics& diagnostics);
  static std::optional<StorySource> ReadText(const std::string& text, const std::string& path,
                                             Diagnostics& diagnostics);
};

// The rules for names in sources, shared with the other readers of the tool.
bool IsValidId(const std::string& id);
bool IsValidSymbolName(const std::string& name);

}  // namespace Quillmark::StoryTool
