#include "app/SavedGame.h"

#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "formats/nrbf/Value.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::App::SavedGame {

namespace {

bool Exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

std::filesystem::path Folder(const std::string& file) { return std::filesystem::path(file).parent_path(); }

}  // namespace

std::filesystem::path SavePath() {
  return Platform::DataFolders::PersistentPath() / OfflineDataManager::s_saveFileName;
}

std::filesystem::path BackupPath() {
  return Platform::DataFolders::PersistentPath() /
         (std::string(OfflineDataManager::s_saveFileName) + OfflineDataManager::s_backupSuffix);
}

void Settle() {
  if (!Exists(BackupPath())) return;
  if (Exists(SavePath()))
    std::filesystem::remove(BackupPath());
  else
    std::filesystem::rename(BackupPath(), SavePath());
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
  if (Folder(file).empty() || Folder(other).empty()) return file == other;
  return Folder(file) == Folder(other);
}

void StartOver() {
  if (Exists(SavePath())) std::filesystem::rename(SavePath(), BackupPath());
}

}  // namespace Quillmark::App::SavedGame
