/*
 * Sets up what a run needs ahead of its scenes, then verifies the scene files and loads the first
 * one.
 */
#include "app/MenuStart.h"

#include <stdexcept>
#include <string>

#include "app/GameStart.h"
#include "app/OnlineMenus.h"
#include "app/StoryList.h"
#include "flow/scenes/ApplicationManager.h"
#include "platform/core/SceneManager.h"
#include "toolkit/settings/ProcessArguments.h"
#include "toolkit/social/SocialCenter.h"

namespace Quillmark::App {

void PrepareRunServices(int argc, char** argv) {
  // Leaves out argv[0], the program's own name; argc must be at least 1.
  ProcessArguments::Set(std::vector<std::string>(argv + 1, argv + argc));
  Helper::Social::SocialCenter::instance();
  InstallOnlineMenus();
}

void OpenStartScene(const CommandLine& options) {
  const std::vector<std::string> scenes = {s_startupScene, s_startScene,
                                           std::string(ApplicationManager::s_loadingScene), s_gameScene};
  // All scenes are checked before the list is installed, so a missing one stops the run here and
  // not when the player reaches it.
  for (const std::string& scene : scenes)
    if (!Platform::SceneManager::CanLoad(scene))
      throw std::runtime_error("the resource root \"" + options.resources.string() + "\" has no scene \"" + scene +
                               "\" (scenes/" + scene + ".json)");
  InstallStoryList(options.resources);
  Platform::SceneManager::SetBuildList(scenes);
  Platform::SceneManager::LoadScene(s_startupScene);
}

}  // namespace Quillmark::App
