#pragma once

// Save and checkpoint files: the game-data bytes of a table inside an outer stream (see
// formats/nrbf/SaveFileFormat.h). Any thread.

#include "flow/save/GameDataTable.h"
#include "platform/system/SaveFileError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Quillmark::SaveFile {

/// The file was read, but its bytes are not a save: it was damaged (cut short, overwritten). Unlike a
/// disk that refuses a read, trying again never helps.
class DamagedSaveError : public Platform::SaveFileError {
 public:
  using Platform::SaveFileError::SaveFileError;
};

/// Writes the table's save file (crash-safe: the previous file survives any failure). Throws
/// Platform::SaveFileError, or Nrbf::Error for a table holding a value the format cannot hold.
void Write(const std::filesystem::path& path, const GameDataTable& table);

/// The game-data bytes as stored in the file (what its hash is computed over), or nothing when the file
/// does not exist. Throws Platform::SaveFileError for a file that cannot be read,
/// DamagedSaveError for one that is no save file.
std::optional<std::vector<std::uint8_t>> ReadGameData(const std::filesystem::path& path);

/// The table of the file, or nothing when the file does not exist. Throws Platform::SaveFileError naming the file
/// and what is wrong with it (DamagedSaveError when its bytes are no save).
std::optional<std::shared_ptr<GameDataTable>> Read(const std::filesystem::path& path);

/// Moves a damaged file out of the way, keeping it for the player: "NAME.damaged-20270102T222400Z"
/// beside it ("-2", "-3"… when that is taken). Returns the new path; throws Platform::SaveFileError
/// naming the file when it cannot be moved.
std::filesystem::path SetAside(const std::filesystem::path& path);

}  // namespace Quillmark::SaveFile
