#include "platform/resources/SceneFile.h"

namespace Platform {

bool SceneFileExists(std::string_view) { return false; }

SceneManager::Builder PrepareSceneFile(std::string_view) { return {}; }

}  // namespace Platform
