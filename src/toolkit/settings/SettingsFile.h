#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "formats/nrbf/Collections.h"

namespace Quillmark::SettingsFile {

// The settings file of the data folder named `fileName`; nothing (logged) for a name that is not a
// plain file name.
std::optional<std::filesystem::path> PathOf(const std::string& fileName);

// The file's table; nothing when it does not exist, or when it cannot be read: the damaged file is
// set aside as a save is ("settings.bytes.damaged-<time>", kept for the player), the player is told
// once through the notice, and the controls keep their defaults until the next save writes a good
// file.
std::optional<Nrbf::Hashtable> Read(const std::filesystem::path& path);

// How the player is told that the settings file was damaged: the message names the file and where
// it was set aside. Without one it is only logged.
using DamageNotice = std::function<void(const std::string& message)>;
void SetDamageNotice(DamageNotice notice);

// Writes the table; a failure is logged, naming the file.
void Write(const std::filesystem::path& path, const Nrbf::Hashtable& table);

// A stored volume (0 … 1) or language index as the number it holds; nothing, with a warning naming
// the key, when it holds another type.
std::optional<float> FloatOf(const Nrbf::Value& value, std::string_view key);
std::optional<int32_t> IntOf(const Nrbf::Value& value, std::string_view key);

// The mixer's level for a volume: −80 dB (silence) for exactly 0, else from `min` to `max` dB.
float Decibels(float volume, float min, float max);

}  // namespace Quillmark::SettingsFile
