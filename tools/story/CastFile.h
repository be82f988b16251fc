#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// The "Files/{path}/{name}_cast.xml" resource the game reads a story's people from.
class CastFile {
 public:
  static std::string ToXml(const StoryCastSource& cast, const std::vector<std::string>& languages);
  // The cast as a source holds it, one text per language; none when the XML is no cast.
  static std::optional<StoryCastSource> FromXml(const std::string& xml, const std::vector<std::string>& languages);
  static std::filesystem::path PathFor(const std::filesystem::path& root, const StorySource& source);
  // Writes the cast of every source: its own, else the one a source of the same folder declares
  // (the files of one story share their people). A source with neither gets none.
  static void WriteAll(const std::vector<StorySource>& sources, const std::filesystem::path& root);
};

}  // namespace Quillmark::StoryTool
