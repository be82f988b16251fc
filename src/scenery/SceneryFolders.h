#pragma once

#include <string>
#include <string_view>

namespace Quillmark::SceneryFolders {

// The engine setting `folderSetting` ("Sounds Folder", "Kinematics Folder", ...) followed by name;
// the bare name, with an error logged, when the setting is missing or not text.
std::string Prefixed(std::string_view folderSetting, std::string_view name);

}  // namespace Quillmark::SceneryFolders
