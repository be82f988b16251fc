/*
 * Moves the offline save and its resume point between their live names and their backup names in
 * the persistent data folder. Which files exist is the only state: StartOver turns the live pair
 * into the backup pair, and Settle later either keeps the new save or brings the old pair back.
 */
#include "app/SavedGame.h"

#include "app/ResumePoint.h"

#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "formats/nrbf/Value.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::App::SavedGame {

namespace {

// A path that cannot be examined counts as absent, because the error_code overload returns false
// instead of throwing.
bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

std::filesystem::path Folder(const std::string& file) { return std::filesystem::path(file).parent_path(); }

std::filesystem::path PointPath() { return Platform::DataFolders::PersistentPath() / ResumePoint::s_fileName; }

}  // namespace

std::filesystem::path SavePath() {
  return Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName;
}

std::filesystem::path BackupPath() {
  return Platform::DataFolders::PersistentPath() /
         (std::string(OfflineDataManager::s_saveFileName) + OfflineDataManager::s_backupSuffix);
}

std::filesystem::path PointBackupPath() {
  return Platform::DataFolders::PersistentPath() /
         (std::string(ResumePoint::s_fileName) + OfflineDataManager::s_backupSuffix);
}

void Settle() {
  if (!Exists(BackupPath())) {
    if (Exists(PointBackupPath())) std::filesystem::remove(PointBackupPath());
    return;
  }
  if (Exists(SavePath())) {
    std::filesystem::remove(BackupPath());
    if (Exists(PointBackupPath())) std::filesystem::remove(PointBackupPath());
    return;
  }
  std::filesystem::rename(BackupPath(), SavePath());
  if (Exists(PointBackupPath())) std::filesystem::rename(PointBackupPath(), PointPath());
}

std::optional<std::string> StoryFile() {
  try {
    const auto table = SaveFile::Read(SavePath());
    const Nrbf::Value* data = table ? (*table)->Find("GameData") : nullptr;
    if (!data) return std::nullopt;
    return data->AsClass().Get("story").AsClass().Get("file").AsString();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool SameStory(const std::string& file, const std::string& other) {
  // Without this test, two files outside any folder would both have an empty parent and pass as
  // one story.
  if (Folder(file).empty() || Folder(other).empty()) return file == other;
  return Folder(file) == Folder(other);
}

void StartOver() {
  if (!Exists(SavePath())) return;
  std::filesystem::rename(SavePath(), BackupPath());
  // The point follows its save. With no current point, an older point backup must go, or Settle
  // could restore it beside a save it was not written for.
  if (Exists(PointPath()))
    std::filesystem::rename(PointPath(), PointBackupPath());
  else if (Exists(PointBackupPath()))
    std::filesystem::remove(PointBackupPath());
}

}  // namespace Quillmark::App::SavedGame
