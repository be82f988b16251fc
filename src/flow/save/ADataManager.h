#pragma once

#include "flow/save/IDataManager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Quillmark {

/// The save-data manager's shared part: the current table, the save file and its checkpoint copies in
/// the persistent folder. Implementations name the files and supply Load, Save and PopulateInputData.
/// Main thread only; file writes run on the save thread (SaveIo) and report back on the main thread.
class ADataManager : public IDataManager {
 public:
  ~ADataManager() override;

  void GetData(const TableCallback& callback) override;
  /// Copies the save file to the checkpoint `name` (overwriting); nothing when there is no save file.
  /// A name that is not a plain file name (separators, "..") is refused with an error in the log.
  /// The file operations below throw Platform::SaveFileError when the disk refuses them.
  void CreateCheckpoint(const std::string& name) override;
  /// Copies the checkpoint `name` over the save file; nothing when there is no such checkpoint.
  void LoadCheckpoint(const std::string& name) override;
  /// Deletes the save file when it exists; the current table starts empty again.
  void DeleteSave() override;
  /// Renames the save file to "{save}.damaged-{UTC time}" (a number added when that name is taken).
  std::optional<std::filesystem::path> SetDamagedSaveAside() override;
  /// The checkpoint of this manager's naming whose file was written last.
  std::optional<std::string> LastCheckpoint() const override;

  /// Reads the save file into a new current table and returns it; the current table unchanged when
  /// there is no file. Throws Platform::SaveFileError for a file that cannot be read or decoded. First
  /// removes the temporary files that writes killed before their rename left in the folder.
  std::shared_ptr<GameDataTable> LoadDataFromGameSaveFile();
  /// LoadDataFromGameSaveFile with the file work on the save thread; `callback` comes on the main
  /// thread with an empty error and the table, or the error's message and the unchanged table; not at
  /// all when the manager is destroyed by then.
  void LoadDataFromGameSaveFileAsync(
      std::function<void(const std::string& error, const std::shared_ptr<GameDataTable>& table)> callback);
  /// Makes `data` the current table and writes the save file. Throws Platform::SaveFileError.
  void WriteGameDataOnDisk(std::shared_ptr<GameDataTable> data);
  /// As WriteGameDataOnDisk, with the table encoded and the file written on the save thread. The save
  /// holds a copy of the table's entries taken at once, so the caller may set values in the table again
  /// as soon as this returns (the next save stores them); `callback` comes on the main thread with
  /// an empty error or the failure's message, unless the manager is destroyed by then (the file is
  /// written all the same).
  void WriteGameDataOnDiskAsync(std::shared_ptr<GameDataTable> data,
                                std::function<void(const std::string& error)> callback);

  const std::filesystem::path& gameSaveFilePath() const { return m_gameSaveFilePath; }

 protected:
  /// `saveFileName` must be what GetGameSaveFileName returns (it cannot be asked for during construction);
  /// throws std::invalid_argument when it is not a plain file name.
  ADataManager(std::filesystem::path persistentFolder, const std::string& saveFileName);

  virtual std::string GetGameSaveFileName() const = 0;
  virtual std::string ConstructCheckpointFileName(const std::string& checkpointName) const = 0;

  std::shared_ptr<GameDataTable> m_data;
  std::filesystem::path m_gameSaveFilePath;

 private:
  /// The checkpoint's path, or nothing (logged) for a name that would leave the persistent folder.
  std::optional<std::filesystem::path> CheckpointPath(const std::string& name) const;

  std::filesystem::path m_persistentFolder;
  /// The entries of the last save handed to the save thread (see WriteGameDataOnDiskAsync).
  GameDataTable m_lastSaved;
  /// Expires with the manager, so results posted back after it is gone are dropped.
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

}  // namespace Quillmark
