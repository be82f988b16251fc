#pragma once

#include "formats/nrbf/Value.h"

#include <filesystem>
#include <optional>

// Binary-object graphs kept as whole files (story persistent data, saves, settings). Any thread, on
// files no other thread writes.
namespace Quillmark::Nrbf {

/// The file's graph, or nothing when the file does not exist. Throws Platform::SaveFileError naming
/// the file when it cannot be read or decoded.
std::optional<Value> ReadFile(const std::filesystem::path& path);

/// Writes the graph's encoding as the file, crash-safely. Throws Platform::SaveFileError, or Error for
/// a graph the format cannot hold.
void WriteFile(const std::filesystem::path& path, const Value& root);

}  // namespace Quillmark::Nrbf
