#include "app/SavedGame.h"

#include <stdexcept>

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
  return Platform::DataFolders::PersistentPath() / (std::string(OfflineDataManager::s_saveFileName) + s_backupSuffix);
}

void Settle() {
  if (!Exists(BackupPath())) return;
  if (Exists(SavePath()))
    std::filesystem::remove(BackupPath());
  else
    std::filesystem::rename(BackupPath(), SavePath());
}

std::optional<std::string> StoryFile() {
  const std::filesystem::path save = SavePath();
  try {
    const auto table = SaveFile::Read(save);
    if (!table) return std::nullopt;
    const Nrbf::Value* data = (*table)->Find("GameData");
    if (!data) throw std::runtime_error("it holds no game");
    return data->AsClass().Get("story").AsClass().Get("file").AsString();
  } catch (const std::exception& e) {
    throw std::runtime_error("the saved game \"" + save.string() + "\" cannot be read (" + e.what() +
                             "): give --new to start over, the save is kept as " + BackupPath().filename().string());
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
