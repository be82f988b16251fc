/*
 * Finds a scene's JSON file under the resource root through Resources::Locate and has Template
 * check it, then hands back a function that builds its objects later.
 */
#include "platform/resources/SceneFile.h"

#include <array>
#include <string>

#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"

namespace Platform {

namespace {

constexpr std::array<std::string_view, 1> kSceneExtensions = {".json"};

}  // namespace

bool SceneFileExists(std::string_view name) { return Resources::Locate(name, "scenes/", kSceneExtensions).has_value(); }

SceneManager::Builder PrepareSceneFile(std::string_view name) {
  const auto file = Resources::Locate(name, "scenes/", kSceneExtensions);
  if (!file) return {};
  std::shared_ptr<const Template> scene = Template::Read(file->string(), Template::Form::Scene);
  // The lambda shares ownership of the parsed scene, which keeps it alive as long as the builder.
  return [scene](Scene& target) { scene->InstantiateInto(target); };
}

}  // namespace Platform
