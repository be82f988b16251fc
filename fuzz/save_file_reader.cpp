// Any byte string read as a save file: unwrapped, decoded to the game-data table and encoded again;
// an error or a table, never a crash. A table that decodes must encode to bytes that decode again.

#include "formats/nrbf/SaveFileFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Quillmark::Nrbf;
  try {
    const auto gameData = UnwrapGameData(std::span<const std::uint8_t>(data, size));
    const Hashtable table = DecodeGameData(gameData);
    const auto encoded = EncodeGameData(table);
    if (UnwrapGameData(WrapGameData(encoded)) != encoded || DecodeGameData(encoded).size() != table.size()) {
      std::abort();
    }
  } catch (const Error&) {
  }
  return 0;
}
