#include "flow/save/ADataManager.h"

#include "flow/save/CrashLeftovers.h"
#include "flow/save/SaveFile.h"
#include "flow/save/SaveIo.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/SaveFileError.h"

#include "platform/Log.h"
#include "platform/core/MainThread.h"

#include <ctime>
#include <stdexcept>
#include <utility>

namespace Quillmark {

namespace {

bool IsPlainFileName(const std::string& name) {
  // The length 3 is needed: without it the string would end at the NUL, and names containing one
  // would pass. "a.sav" passes, "../a" fails on its slash, and "..a" passes because it is an
  // ordinary name.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

// Members are initialised in declaration order, so the save path is joined before persistentFolder
// is moved from. Declaring m_persistentFolder ahead of m_gameSaveFilePath would break this.
ADataManager::ADataManager(std::filesystem::path persistentFolder, const std::string& saveFileName)
    : m_data(std::make_shared<GameDataTable>()),
      m_gameSaveFilePath(persistentFolder / saveFileName),
      m_persistentFolder(std::move(persistentFolder)) {
  // Online, the name holds a room id from the server: it must not reach outside the folder.
  if (!IsPlainFileName(saveFileName)) {
    throw std::invalid_argument("save file name \"" + saveFileName + "\" is not a plain file name");
  }
}

// Does not wait for queued work. Releasing m_alive is what makes results posted later drop out.
ADataManager::~ADataManager() = default;

void ADataManager::GetData(const TableCallback& callback) {
  if (callback) {
    callback(m_data);
  }
}

std::shared_ptr<GameDataTable> ADataManager::LoadDataFromGameSaveFile() {
  // A write still queued would otherwise be overtaken by this read.
  SaveIo::WaitIdle();
  CrashLeftovers::RemoveFrom(m_persistentFolder);
  // Only a successful read replaces the table; a missing file or an exception leaves m_data as it
  // was.
  if (auto table = SaveFile::Read(m_gameSaveFilePath)) {
    m_data = std::move(*table);
  }
  return m_data;
}

void ADataManager::LoadDataFromGameSaveFileAsync(
    std::function<void(const std::string& error, const std::shared_ptr<GameDataTable>& table)> callback) {
  // The save thread uses only the captured path; `this` is merely carried along for the
  // main-thread step.
  SaveIo::Run([path = m_gameSaveFilePath, alive = std::weak_ptr<const bool>(m_alive), this,
               callback = std::move(callback)]() mutable {
    std::string error;
    std::optional<std::shared_ptr<GameDataTable>> table;
    try {
      table = SaveFile::Read(path);
    } catch (const std::exception& e) {
      error = e.what();
    }
    Platform::MainThread::Post([alive, this, error, table = std::move(table), callback = std::move(callback)] {
      // Checked on the main thread, where the manager also lives, so it cannot vanish between this
      // test and the use of `this`.
      if (alive.expired()) {
        return;
      }
      // Empty both for a missing file and for a failed read; only the error text tells the two
      // apart.
      if (table) {
        m_data = *table;
      }
      if (callback) {
        callback(error, m_data);
      }
    });
  });
}

void ADataManager::WriteGameDataOnDisk(std::shared_ptr<GameDataTable> data) {
  // Set before writing, so `data` is current even if the write throws. It must not be null, as it
  // is dereferenced for encoding.
  m_data = std::move(data);
  // An older queued write finishing later would replace this newer file.
  SaveIo::WaitIdle();
  SaveFile::Write(m_gameSaveFilePath, *m_data);
}

void ADataManager::WriteGameDataOnDiskAsync(std::shared_ptr<GameDataTable> data,
                                            std::function<void(const std::string& error)> callback) {
  m_data = std::move(data);
  // A copy of the entries only: their values are shared with the save thread, which encodes them
  // there. Values are replaced with Set, never changed in place, so what the main thread sets next
  // reaches the next save and not this one.
  GameDataTable snapshot = *m_data;
  // The previous save's entries, kept until now, hold the values replaced since: the save thread frees
  // them, not the frame.
  GameDataTable replaced = std::exchange(m_lastSaved, snapshot);
  SaveIo::Run([path = m_gameSaveFilePath, snapshot = std::move(snapshot), replaced = std::move(replaced),
               alive = std::weak_ptr<const bool>(m_alive), callback = std::move(callback)] {
    std::string error;
    try {
      SaveFile::Write(path, snapshot);
    } catch (const std::exception& e) {
      error = e.what();
    }
    Platform::MainThread::Post([error, alive, callback] {
      // The write is done either way; only the report is dropped when its manager (and with it the
      // game loader that asked) is gone.
      if (callback && !alive.expired()) {
        callback(error);
      }
    });
  });
}

std::optional<std::filesystem::path> ADataManager::CheckpointPath(const std::string& name) const {
  const std::string fileName = ConstructCheckpointFileName(name);
  // Both are tested because a prefix can hide a bad name: ".." alone is refused, but "slot_.."
  // would pass as a file name.
  if (!IsPlainFileName(name) || !IsPlainFileName(fileName)) {
    Platform::Log::Error("Checkpoint name \"" + name + "\" is not a plain file name; ignored");
    return std::nullopt;
  }
  return m_persistentFolder / fileName;
}

void ADataManager::CreateCheckpoint(const std::string& name) {
  if (auto checkpoint = CheckpointPath(name)) {
    // Lets queued writes land first, so the checkpoint holds the latest save.
    SaveIo::WaitIdle();
    Platform::AtomicFile::Copy(m_gameSaveFilePath, *checkpoint);
  }
}

void ADataManager::LoadCheckpoint(const std::string& name) {
  if (auto checkpoint = CheckpointPath(name)) {
    // A write still queued would otherwise overwrite the restored file. The table in memory is not
    // touched: the restored data becomes current only after a load.
    SaveIo::WaitIdle();
    Platform::AtomicFile::Copy(*checkpoint, m_gameSaveFilePath);
  }
}

void ADataManager::DeleteSave() {
  SaveIo::WaitIdle();
  std::error_code ec;
  // A file that does not exist is no error here, so deleting twice is harmless. On a real failure
  // the throw comes before the table is reset.
  std::filesystem::remove(m_gameSaveFilePath, ec);
  if (ec) {
    throw Platform::SaveFileError(m_gameSaveFilePath, "cannot delete it: " + ec.message());
  }
  m_data = std::make_shared<GameDataTable>();
}

std::optional<std::filesystem::path> ADataManager::SetDamagedSaveAside() {
  SaveIo::WaitIdle();
  m_data = std::make_shared<GameDataTable>();
  std::error_code ec;
  if (!std::filesystem::exists(m_gameSaveFilePath, ec)) {
    return std::nullopt;
  }
  return SaveFile::SetAside(m_gameSaveFilePath);
}

std::optional<std::string> ADataManager::LastCheckpoint() const {
  // The name's place in the file name, found by naming a checkpoint with a character no name holds.
  const std::string pattern = ConstructCheckpointFileName(std::string(1, '\0'));
  // With a pattern of "slot_", NUL, ".sav", the prefix is "slot_" and the suffix ".sav", so
  // "slot_a.sav" yields "a". An implementation that cuts its name at the NUL yields no checkpoint.
  const std::size_t at = pattern.find('\0');
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const std::string prefix = pattern.substr(0, at);
  const std::string suffix = pattern.substr(at + 1);
  std::optional<std::string> latest;
  std::filesystem::file_time_type latestTime;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(m_persistentFolder, ec)) {
    const std::string file = entry.path().filename().string();
    // The size test demands at least one character between the two and keeps them from
    // overlapping: with 5 and 4 characters, a file name needs 10.
    if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix) ||
        !entry.is_regular_file(ec)) {
      continue;
    }
    const auto written = entry.last_write_time(ec);
    // On equal times the first entry met stays, and directory order is unspecified.
    if (!ec && (!latest || written > latestTime)) {
      latest = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
      latestTime = written;
    }
  }
  return latest;
}

}  // namespace Quillmark
