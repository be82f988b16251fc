#pragma once

#include <filesystem>
#include <optional>

#include "formats/nrbf/Collections.h"

namespace Quillmark::SettingsFile {

// The settings file of the data folder named `fileName`; nothing (logged) for a name that is not a
// plain file name.
std::optional<std::filesystem::path> PathOf(const std::string& fileName);

// The file's table; nothing when it does not exist, or (with a warning naming the file) when it
// cannot be read: the controls keep their defaults then, and the next save writes a good file.
std::optional<Nrbf::Hashtable> Read(const std::filesystem::path& path);

// Writes the table; a failure is logged, naming the file.
void Write(const std::filesystem::path& path, const Nrbf::Hashtable& table);

// A stored volume (0 … 1) or language index as the number it holds; nothing, with a warning naming
// the key, when it holds another type.
std::optional<float> FloatOf(const Nrbf::Value& value, std::string_view key);
std::optional<int32_t> IntOf(const Nrbf::Value& value, std::string_view key);

// The mixer's level for a volume: −80 dB (silence) for exactly 0, else from `min` to `max` dB.
float Decibels(float volume, float min, float max);

}  // namespace Quillmark::SettingsFile
