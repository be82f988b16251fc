/*
 * Turns a room's save into the offline game by renaming the file within the data folder, reporting
 * problems as text instead of throwing.
 */
#include "flow/menus/OnlineToOffline.h"

#include <filesystem>
#include <system_error>

#include "engine/story/PersistentDataFolder.h"
#include "flow/save/OfflineDataManager.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

std::string ConvertRoomSaveToOffline(const std::string& roomId) {
  const std::string roomFile = roomId + ".save";
  // Checked before any path is built, so that the id cannot name a file in another folder.
  if (roomId.empty() || !PersistentDataFolder::IsPlainFileName(roomFile)) return "\"" + roomId + "\" is not a room id";
  const std::filesystem::path folder = Platform::DataFolders::PersistentPath();
  std::error_code error;
  // A failed check also counts as no save.
  if (!std::filesystem::exists(folder / roomFile, error)) return "the room " + roomId + " has no save to keep";
  std::filesystem::rename(folder / roomFile, folder / OfflineDataManager::s_saveFileName, error);
  if (error) return "the room's save cannot become the offline game: " + error.message();
  return {};
}

}  // namespace Quillmark
