#pragma once

#include <string>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// Writes a source in the form the reader reads back: only what differs from the defaults.
class SourceWriter {
 public:
  static std::string Write(const StorySource& source);
  // A double-quoted YAML string that reads back as `text`.
  static std::string Quoted(const std::string& text);
};

}  // namespace Quillmark::StoryTool
