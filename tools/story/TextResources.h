#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/story/Diagnostics.h"

namespace Quillmark::StoryTool {

// The interface texts (content/texts/interface.yaml): texts by key with one translation per
// language, and the system messages naming texts by key. Written as "Data/Text/<Language>.xml"
// (root "Text", one child per text holding "value", in index order) and "Data/Text/system.xml"
// (root "Messages", one child per message holding "type" and the text's index as "value").
class InterfaceTexts {
 public:
  // Writes the files under root; false (faults reported) when the source is wrong.
  static bool Compile(const std::string& path, const std::filesystem::path& root, Diagnostics& diagnostics);
};

// The display names of backgrounds (content/backgrounds.yaml) as the "Backgrounds" document:
// /Container/content/<entry>/{key, values/string per language in index order}.
class BackgroundNames {
 public:
  static std::optional<std::string> Compile(const std::string& path, Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
