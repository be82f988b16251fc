#pragma once

// Whole-file reads and crash-safe whole-file writes for saved data. Any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace Platform::AtomicFile {

/// Largest file read back; a bigger one is refused as not ours.
inline constexpr std::size_t kMaxFileSize = 64u << 20;

/// Writes `bytes` to a fresh file beside `path`, flushes it to the device, then renames it over `path`
/// and flushes the folder: a crash or a full disk leaves either the old file or the new one, never a
/// mix. Creates missing parent folders. Throws SaveFileError naming `path`.
void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

/// The whole file, or nothing when it does not exist. Throws SaveFileError naming `path` when it cannot
/// be read or is larger than `maxSize`.
std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path, std::size_t maxSize = kMaxFileSize);

/// Copies `from` over `to` as Write does; false (and nothing written) when `from` does not exist.
bool Copy(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Platform::AtomicFile
