#pragma once

#include "flow/save/ADataManager.h"

#include <cstdint>
#include <functional>

namespace Quillmark {

/// The save-data manager of the offline game: "offline.save" and "offline_{name}.checkpoint" in the
/// persistent folder.
class OfflineDataManager final : public ADataManager {
 public:
  static constexpr const char* s_saveFileName = "offline.save";
  /// The save a new game replaced, beside it until the new game's first save ("offline.save.bak"):
  /// the command line settles the two at every start and end of a run.
  static constexpr const char* s_backupSuffix = ".bak";

  /// Uses the platform's persistent folder.
  OfflineDataManager();
  explicit OfflineDataManager(std::filesystem::path persistentFolder);

  /// Synchronous: calls `callback` with the save file's table (an empty table when there is none).
  /// Throws Platform::SaveFileError for a save file that cannot be read or decoded; the file is left as it is.
  void Load(TableCallback callback) override;
  /// Writes the save file on the save thread, then calls `callback` (empty error, or the message,
  /// which is also logged as "Catch exception : {message}"). The index is not used offline.
  void Save(std::int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) override;
  /// Renames the save file to the backup (replacing an older one).
  void KeepSaveAside() override;
  /// online = false; player = the player setting "Player" when there is one; a fresh random seed.
  void PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) override;

  /// A seed uniform over -2147483648 .. 2147483646 from a source of uniform 32-bit words.
  static std::int32_t DrawSeed(const std::function<std::uint32_t()>& nextWord);

 protected:
  std::string GetGameSaveFileName() const override;
  std::string ConstructCheckpointFileName(const std::string& checkpointName) const override;
};

}  // namespace Quillmark
