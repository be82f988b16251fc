#include "flow/save/SaveFile.h"

#include "platform/system/AtomicFile.h"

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

}  // namespace Quillmark::SaveFile
