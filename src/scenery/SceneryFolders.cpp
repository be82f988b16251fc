/*
 * Joins the folder setting and the name without adding a separator, so the setting must end in its
 * own slash: "Sfx/" and "door" give "Sfx/door". A missing setting and a SettingsError both end at
 * the bare name.
 */
#include "scenery/SceneryFolders.h"

#include "engine/settings/EngineSettings.h"
#include "platform/Log.h"

namespace Quillmark::SceneryFolders {

std::string Prefixed(std::string_view folderSetting, std::string_view name) {
  try {
    if (auto folder = EngineSettings::instance().FindString(folderSetting)) return *folder + std::string(name);
    Platform::Log::Error("The engine setting \"" + std::string(folderSetting) + "\" is missing; using the bare name " +
                         std::string(name));
  } catch (const SettingsError& error) {
    Platform::Log::Error(error.what());
  }
  return std::string(name);
}

}  // namespace Quillmark::SceneryFolders
