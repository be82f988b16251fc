/*
 * Turns an online room's files into the offline game's by renaming them inside the persistent data
 * folder. The save goes first and the checkpoints follow only once it has moved; the save is not
 * moved back if a checkpoint then fails. Errors come back as text, with an empty string for
 * success.
 */
#include "flow/menus/OnlineToOffline.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/story/PersistentDataFolder.h"
#include "flow/save/OfflineDataManager.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

std::string ConvertRoomSaveToOffline(const std::string& roomId) {
  const std::string roomFile = roomId + ".save";
  // The empty id is tested apart because it would still yield a file name, ".save".
  if (roomId.empty() || !PersistentDataFolder::IsPlainFileName(roomFile)) return "\"" + roomId + "\" is not a room id";
  const std::filesystem::path folder = Platform::DataFolders::PersistentPath();
  std::error_code error;
  if (!std::filesystem::exists(folder / roomFile, error)) return "the room " + roomId + " has no save to keep";
  std::filesystem::rename(folder / roomFile, folder / OfflineDataManager::s_saveFileName, error);
  if (error) return "the room's save cannot become the offline game: " + error.message();
  return MoveRoomCheckpointsToOffline(roomId);
}

std::string MoveRoomCheckpointsToOffline(const std::string& roomId) {
  const std::filesystem::path folder = Platform::DataFolders::PersistentPath();
  const std::string prefix = roomId + "_";
  constexpr std::string_view suffix = ".checkpoint";
  std::string failure;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The length test demands at least one character between prefix and suffix: for room "7",
    // "7_a.checkpoint" (14 characters against 2 + 11) passes and "7_.checkpoint" (13) is skipped.
    if (!name.starts_with(prefix) || !name.ends_with(suffix) || name.size() <= prefix.size() + suffix.size()) continue;
    std::error_code moved;
    const std::filesystem::path to = folder / ("offline_" + name.substr(prefix.size()));
    std::filesystem::rename(entry.path(), to, moved);
    // The loop goes on after a failed move, so the other checkpoints still get their turn; the
    // first error is the one kept.
    if (moved && failure.empty())
      failure = "cannot move " + entry.path().string() + " to " + to.string() + ": " + moved.message();
  }
  if (error && failure.empty()) failure = "cannot list " + folder.string() + ": " + error.message();
  return failure;
}

}  // namespace Quillmark
