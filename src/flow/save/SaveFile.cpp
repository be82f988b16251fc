/*
 * Turns a game-data table into a file and back in two layers: the table is encoded to bytes, then
 * wrapped in the outer stream. Read goes through ReadGameData, so each layer reports its own
 * damage, and a missing file stays an empty result instead of an error.
 */
#include "flow/save/SaveFile.h"

#include "platform/system/AtomicFile.h"

#include <ctime>
#include <string>
#include <system_error>

#include "formats/nrbf/SaveFileFormat.h"

namespace Quillmark::SaveFile {

void Write(const std::filesystem::path& path, const GameDataTable& table) {
  Platform::AtomicFile::Write(path, Nrbf::WrapGameData(Nrbf::EncodeGameData(table)));
}

std::optional<std::vector<std::uint8_t>> ReadGameData(const std::filesystem::path& path) {
  auto file = Platform::AtomicFile::Read(path);
  if (!file) {
    return std::nullopt;
  }
  // Just format errors become DamagedSaveError; a failed disk read was thrown above and keeps its
  // own type.
  try {
    return Nrbf::UnwrapGameData(*file);
  } catch (const Nrbf::Error& e) {
    throw DamagedSaveError(path, std::string("not a save file: ") + e.what());
  }
}

std::optional<std::shared_ptr<GameDataTable>> Read(const std::filesystem::path& path) {
  auto gameData = ReadGameData(path);
  if (!gameData) {
    return std::nullopt;
  }
  try {
    return std::make_shared<GameDataTable>(Nrbf::DecodeGameData(*gameData));
  } catch (const Nrbf::Error& e) {
    throw DamagedSaveError(path, std::string("corrupt game data: ") + e.what());
  }
}

namespace {

// "20270102T222400Z": sorts as it happened and holds no character a file name refuses.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

std::filesystem::path SetAside(const std::filesystem::path& path) {
  const std::string stem = path.string() + ".damaged-" + UtcStamp();
  std::error_code ec;
  std::filesystem::path aside = stem;
  // Two files set aside within the same second share a stamp, so the second gets "-2". A failing
  // exists check returns false and ends the loop, leaving rename to report the problem.
  for (int other = 2; std::filesystem::exists(aside, ec); ++other) aside = stem + "-" + std::to_string(other);
  std::filesystem::rename(path, aside, ec);
  if (ec)
    throw Platform::SaveFileError(path, "cannot set it aside as " + aside.filename().string() + ": " + ec.message());
  return aside;
}

}  // namespace Quillmark::SaveFile
