#pragma once

#include <filesystem>

namespace Quillmark::CrashLeftovers {

/// Removes from `folder` the temporary files of crash-safe writes (".{name}.tmp{pid}-{n}", see
/// Platform::AtomicFile) whose writing process is no longer running: a write killed before its rename
/// leaves one behind. Files of live processes, this one included, are kept. Returns how many were
/// removed; a file that cannot be removed is left for the next start.
int RemoveFrom(const std::filesystem::path& folder);

}  // namespace Quillmark::CrashLeftovers
