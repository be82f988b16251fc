#include "toolkit/settings/SettingsFile.h"

#include <exception>
#include <system_error>

#include "engine/story/PersistentDataFolder.h"
#include "flow/save/DataManager.h"
#include "platform/Log.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::SettingsFile {

namespace {
constexpr std::string_view kContext = "Settings";
}

std::optional<std::filesystem::path> PathOf(const std::string& fileName) {
  if (!PersistentDataFolder::IsPlainFileName(fileName)) {
    Platform::Log::Error("\"" + fileName + "\" is not a plain file name for the settings file", kContext);
    return std::nullopt;
  }
  return Platform::DataFolders::PersistentPath() / fileName;
}

std::optional<Nrbf::Hashtable> Read(const std::filesystem::path& path) {
  try {
    const auto root = DataManager::LoadBinaryData(path);
    if (!root) return std::nullopt;
    return Nrbf::Hashtable::FromValue(*root);
  } catch (const std::exception& e) {
    Platform::Log::Warning("The settings file \"" + path.string() + "\" cannot be read, defaults are used: " + e.what(),
                           kContext);
    return std::nullopt;
  }
}

void Write(const std::filesystem::path& path, const Nrbf::Hashtable& table) {
  try {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    DataManager::SaveBinaryData(path, table.ToValue());
  } catch (const std::exception& e) {
    Platform::Log::Error("The settings file \"" + path.string() + "\" cannot be written: " + e.what(), kContext);
  }
}

std::optional<float> FloatOf(const Nrbf::Value& value, std::string_view key) {
  if (const float* number = value.Get<float>()) return *number;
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

float Decibels(float volume, float min, float max) { return volume == 0 ? -80.0f : min + (max - min) * volume; }

}  // namespace Quillmark::SettingsFile
