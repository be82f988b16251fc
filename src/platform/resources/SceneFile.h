#pragma once

#include <string_view>

#include "platform/core/SceneManager.h"

namespace Platform {

// True when scenes/<name>.json exists under the resource root.
bool SceneFileExists(std::string_view name);

// Reads and checks scenes/<name>.json now and returns what builds its objects into a scene; an
// empty function when there is no such file. Throws ResourceError naming the file (and the field)
// when it is not valid.
SceneManager::Builder PrepareSceneFile(std::string_view name);

}  // namespace Platform
