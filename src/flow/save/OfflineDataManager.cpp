/*
 * Keeps the offline game's progress in one save file and fills in a new game's start parameters.
 * Load hands over the table before it returns, while Save leaves the write to run asynchronously
 * and reports through its callback. KeepSaveAside empties m_data and renames the file, so it must
 * first let queued writes finish.
 */
#include "flow/save/OfflineDataManager.h"

#include "engine/settings/PlayerSettings.h"

#include "flow/save/SaveIo.h"
#include "formats/Digest.h"
#include "platform/Log.h"
#include "platform/system/DataFolders.h"
#include "platform/system/SaveFileError.h"

#include <cstring>

namespace Quillmark {

OfflineDataManager::OfflineDataManager() : OfflineDataManager(Platform::DataFolders::PersistentPath()) {}

OfflineDataManager::OfflineDataManager(std::filesystem::path persistentFolder)
    : ADataManager(std::move(persistentFolder), s_saveFileName) {}

std::string OfflineDataManager::GetGameSaveFileName() const { return s_saveFileName; }

std::string OfflineDataManager::ConstructCheckpointFileName(const std::string& checkpointName) const {
  return "offline_" + checkpointName + ".checkpoint";
}

void OfflineDataManager::Load(TableCallback callback) {
  auto table = LoadDataFromGameSaveFile();
  if (callback) {
    callback(table);
  }
}

void OfflineDataManager::Save(std::int32_t, std::shared_ptr<GameDataTable> data, SaveCallback callback) {
  WriteGameDataOnDiskAsync(std::move(data), [callback = std::move(callback)](const std::string& error) {
    if (!error.empty()) {
      Platform::Log::Error("Catch exception : " + error);
    }
    if (callback) {
      callback(error, nullptr);
    }
  });
}

void OfflineDataManager::KeepSaveAside() {
  // A write still queued here could otherwise recreate the save file after the rename.
  SaveIo::WaitIdle();
  // Replaced before the file is touched, so the table in memory is empty even when there is no
  // file or the rename throws.
  m_data = std::make_shared<GameDataTable>();
  std::error_code ec;
  if (!std::filesystem::exists(m_gameSaveFilePath, ec)) {
    return;
  }
  std::filesystem::rename(m_gameSaveFilePath, m_gameSaveFilePath.string() + s_backupSuffix, ec);
  if (ec) {
    throw Platform::SaveFileError(
        m_gameSaveFilePath, "cannot keep it as " + std::string(s_saveFileName) + s_backupSuffix + ": " + ec.message());
  }
}

std::int32_t OfflineDataManager::DrawSeed(const std::function<std::uint32_t()>& nextWord) {
  for (;;) {
    const std::uint32_t word = nextWord();
    // 0xFFFFFFFF would be 2147483647, the excluded upper bound; drawing again keeps the rest uniform.
    if (word != 0xFFFF'FFFFu) {
      // The unsigned subtraction wraps, then the cast reads the bits as signed: word 0 gives
      // -2147483648, 0x80000000 gives 0 and 0xFFFFFFFE gives 2147483646.
      return static_cast<std::int32_t>(word - 0x8000'0000u);
    }
  }
}

void OfflineDataManager::PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) {
  input->online = false;
  // Without an integer setting, the player index already in the input stays.
  if (const Nrbf::Value player = PlayerSettings::instance().Get("Player"); player.Get<std::int32_t>() != nullptr) {
    input->player = player.As<std::int32_t>();
  }
  input->seed = DrawSeed([] {
    const auto bytes = Digest::RandomBytes(4);
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
  });
  if (callback) {
    callback();
  }
}

}  // namespace Quillmark
