/*
 * Decides whether a story can be played here, first by the loader's configured story and then by
 * probing the resources for a file named after it.
 */
#include "online/rooms/InstalledStory.h"

#include "engine/settings/EngineSettings.h"
#include "flow/loader/GameLoaderData.h"
#include "platform/resources/Resources.h"

namespace Quillmark::Rooms {

namespace {

std::string LoaderStory() {
  try {
    if (auto data = EngineSettings::instance().FindRecord<GameLoaderData>("Loader Data")) return data->file;
  } catch (const SettingsError&) {
  }
  return {};
}

}  // namespace

bool StoryInstalled(const std::string& gameFile) {
  // Must come first: LoaderStory gives an empty string when the setting cannot be read, which an
  // empty name would match.
  if (gameFile.empty()) return false;
  if (gameFile == LoaderStory()) return true;
  const size_t slash = gameFile.find_last_of('/');
  // For "a/b" the last part is "b", and the file probed is "Files/a/b/b_0".
  const std::string last = slash == std::string::npos ? gameFile : gameFile.substr(slash + 1);
  return Platform::Resources::Load<Platform::TextAsset>("Files/" + gameFile + "/" + last + "_0") != nullptr;
}

}  // namespace Quillmark::Rooms
