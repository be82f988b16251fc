#pragma once

#include "flow/save/GameDataTable.h"
#include "flow/save/InputData.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quillmark {

/// Hands out a game-data table.
using TableCallback = std::function<void(const std::shared_ptr<GameDataTable>& table)>;
/// How a save ended, told by its code: saved; refused, with the reason in words; or refused because
/// the partner moved first (the message "Already been updated"), with a table whose "punchlines"
/// holds the story object indices to replay first.
struct SaveOutcome {
  enum class Code { Saved, Refused, PartnerMovedFirst };

  /// A message alone is a refusal; no message, a save.
  SaveOutcome(std::string message = {})
      : code(message.empty() ? Code::Saved : Code::Refused), error(std::move(message)) {}
  SaveOutcome(const char* message) : SaveOutcome(std::string(message)) {}
  static SaveOutcome PartnerMovedFirst() {
    SaveOutcome outcome("Already been updated");
    outcome.code = Code::PartnerMovedFirst;
    return outcome;
  }
  bool saved() const { return code == Code::Saved; }

  Code code;
  std::string error;
};
using SaveCallback =
    std::function<void(const SaveOutcome& outcome, const std::shared_ptr<GameDataTable>& additionalData)>;

/// What the game loader uses to load and save a game without knowing whether it is offline or online.
/// Main thread only; callbacks come on the main thread.
class IDataManager {
 public:
  virtual ~IDataManager() = default;

  /// Calls `callback` at once with the manager's own table: what the caller writes into it is what the
  /// next save stores.
  virtual void GetData(const TableCallback& callback) = 0;
  /// Calls `callback` exactly once with the game to resume (an empty table when there is none); that
  /// table becomes the manager's current one.
  virtual void Load(TableCallback callback) = 0;
  /// Stores `data` (the table GetData handed out, filled) for the selection of story object
  /// `punchlineId`, then calls `callback` exactly once. The table must not change until then.
  virtual void Save(std::int32_t punchlineId, std::shared_ptr<GameDataTable> data, SaveCallback callback) = 0;
  virtual void CreateCheckpoint(const std::string& name) = 0;
  virtual void LoadCheckpoint(const std::string& name) = 0;
  virtual void DeleteSave() = 0;
  /// Puts the save out of the way of a new game where it can come back while the new game has no save
  /// of its own; the current table starts empty. Without a place to keep it, the save is deleted.
  virtual void KeepSaveAside() { DeleteSave(); }
  /// Moves a save whose file is damaged to a name of its own that nothing writes to, so that it is
  /// kept as it is; the file's new path, or nothing when there was no file. The current table starts
  /// empty.
  virtual std::optional<std::filesystem::path> SetDamagedSaveAside() { return std::nullopt; }
  /// The name of the checkpoint written last for this game, when there is one.
  virtual std::optional<std::string> LastCheckpoint() const { return std::nullopt; }
  /// Fills the start parameters this manager owns, then calls `callback`.
  virtual void PopulateInputData(std::shared_ptr<InputData> input, std::function<void()> callback) = 0;
};

}  // namespace Quillmark
