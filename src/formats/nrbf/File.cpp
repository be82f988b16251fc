/*
 * Passes whole files between AtomicFile and the graph reader and writer, keeping nothing between
 * calls.
 */
#include "formats/nrbf/File.h"

#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/SaveFileError.h"

namespace Quillmark::Nrbf {

std::optional<Value> ReadFile(const std::filesystem::path& path) {
  auto bytes = Platform::AtomicFile::Read(path);
  if (!bytes) {
    return std::nullopt;
  }
  // Decoding errors do not name the file, so they are rethrown with its path.
  try {
    return Read(*bytes);
  } catch (const Error& e) {
    throw Platform::SaveFileError(path, e.what());
  }
}

void WriteFile(const std::filesystem::path& path, const Value& root) { Platform::AtomicFile::Write(path, Write(root)); }

}  // namespace Quillmark::Nrbf
