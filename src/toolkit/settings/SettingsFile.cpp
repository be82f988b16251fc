/*
 * Turns the settings file into a table and back, and converts stored values into the numbers
 * callers need. Read and Write catch the exceptions of loading and saving, so callers see an empty
 * optional or a log entry instead. A file that cannot be read stays in place, while one whose
 * content cannot be decoded is moved aside and announced through a process-wide notice. That
 * notice should be set before the first Read, or the damage is only logged.
 */
#include "toolkit/settings/SettingsFile.h"

#include <exception>
#include <span>
#include <system_error>
#include <vector>

#include "engine/story/PersistentDataFolder.h"
#include "flow/save/DataManager.h"
#include "flow/save/SaveFile.h"
#include "platform/Log.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::SettingsFile {

namespace {
constexpr std::string_view kContext = "Settings";

// A function-local static is built on first use, so the notice can be set at any point of
// start-up. It is empty until then, which is why callers test it.
DamageNotice& Notice() {
  static DamageNotice notice;
  return notice;
}

// The damaged file goes out of the way, so that it is reported once and the next save cannot
// overwrite what the player may still want back.
void SetDamagedFileAside(const std::filesystem::path& path, const std::string& fault) {
  // Either branch fills the message: if moving the file fails, the reason is added and the warning
  // still goes out.
  std::string message;
  try {
    const std::filesystem::path aside = SaveFile::SetAside(path);
    message = "The settings file \"" + path.string() + "\" is damaged (" + fault + "): it is kept as \"" +
              aside.filename().string() + "\" and the default settings are used.";
  } catch (const std::exception& e) {
    message = "The settings file \"" + path.string() + "\" is damaged (" + fault +
              ") and the default settings are used; " + e.what();
  }
  Platform::Log::Warning(message, kContext);
  if (Notice()) Notice()(message);
}

}  // namespace

void SetDamageNotice(DamageNotice notice) { Notice() = std::move(notice); }

std::optional<std::filesystem::path> PathOf(const std::string& fileName) {
  if (!PersistentDataFolder::IsPlainFileName(fileName)) {
    Platform::Log::Error("\"" + fileName + "\" is not a plain file name for the settings file", kContext);
    return std::nullopt;
  }
  return Platform::DataFolders::PersistentPath() / fileName;
}

std::optional<Nrbf::Hashtable> Read(const std::filesystem::path& path) {
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = Platform::AtomicFile::Read(path);
  } catch (const std::exception& e) {
    // The disk refused the read: the file may be whole, and is left where it is.
    Platform::Log::Warning("The settings file \"" + path.string() + "\" cannot be read, defaults are used: " + e.what(),
                           kContext);
    return std::nullopt;
  }
  // No bytes and no exception means there is no file, which is normal on a first start and is not
  // logged.
  if (!bytes) return std::nullopt;
  try {
    // An exception from decoding the bytes or from turning the root value into a table counts as
    // damage.
    return Nrbf::Hashtable::FromValue(DataManager::LoadBinaryData(std::span<const uint8_t>(*bytes)));
  } catch (const std::exception& e) {
    SetDamagedFileAside(path, e.what());
    return std::nullopt;
  }
}

void Write(const std::filesystem::path& path, const Nrbf::Hashtable& table) {
  try {
    std::error_code ignored;
    // An error in creating the folder is dropped here; if the save then throws, the handler below
    // logs it.
    std::filesystem::create_directories(path.parent_path(), ignored);
    DataManager::SaveBinaryData(path, table.ToValue());
  } catch (const std::exception& e) {
    Platform::Log::Error("The settings file \"" + path.string() + "\" cannot be written: " + e.what(), kContext);
  }
}

std::optional<float> FloatOf(const Nrbf::Value& value, std::string_view key) {
  if (const float* number = value.Get<float>()) return *number;
  // A double is narrowed to float; an integer is refused, even 0 or 1.
  if (const double* number = value.Get<double>()) return static_cast<float>(*number);
  Platform::Log::Warning(
      "The setting \"" + std::string(key) + "\" holds " + value.Describe() + ", not a volume: ignored", kContext);
  return std::nullopt;
}

std::optional<int32_t> IntOf(const Nrbf::Value& value, std::string_view key) {
  if (const int32_t* number = value.Get<int32_t>()) return *number;
  Platform::Log::Warning(
      "The setting \"" + std::string(key) + "\" holds " + value.Describe() + ", not a whole number: ignored", kContext);
  return std::nullopt;
}

// Linear between the limits: with -30 and 0, a volume of 0.5 gives -15 and 1 gives 0. Exactly 0
// leaves that line, since it would give only -30.
float Decibels(float volume, float min, float max) { return volume == 0 ? -80.0f : min + (max - min) * volume; }

}  // namespace Quillmark::SettingsFile
