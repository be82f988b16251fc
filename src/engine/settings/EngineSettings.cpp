/*
 * Holds the settings table and answers typed reads from it. At start-up the resource's bytes go
 * through Load, which replaces the table, drops the decoded records and publishes the values that
 * other services need. Reads of plain values end in Find, with the Get readers adding a check for
 * presence. Decoded records live in m_records beside the raw values in m_fields, so a change to
 * the table must also drop the matching cache entry.
 */
#include "engine/settings/EngineSettings.h"

#include <exception>

#include "engine/files/FileLoader.h"
#include "engine/settings/QuillmarkLogger.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Reader.h"
#include "platform/Log.h"
#include "platform/resources/Resources.h"

namespace Quillmark {

void EngineSettings::OnServiceAwake() {
  try {
    const auto resource = Platform::Resources::Load<Platform::TextAsset>(s_resourcePath);
    if (!resource) {
      // The program still runs on defaults; readers of required keys say which one is missing.
      Platform::Log::Error("File is missing : " + std::string(s_resourcePath));
      return;
    }
    Load(resource->bytes(), resource->file.string());
  } catch (const std::exception& e) {
    // Neither a missing resource nor a failed read leaves this method as an exception.
    Platform::Log::Error(e.what());
  }
}

void EngineSettings::OnServiceDestroy() { FileLoader::SetSerializationModeSource({}); }

void EngineSettings::Load(std::span<const uint8_t> bytes, std::string_view origin) {
  try {
    // The new container is complete before it is assigned, so a throw while decoding leaves both
    // the table and the cached records as they were.
    m_fields = EngineSettingsContainer::FromValue(Nrbf::Read(bytes));
  } catch (const std::exception& e) {
    throw SettingsError("The engine settings " + std::string(origin) + " cannot be read: " + e.what());
  }
  // Without this, FindRecord would go on returning records decoded from the previous table.
  m_records.clear();
  Publish();
}

void EngineSettings::SetField(const std::string& key, Nrbf::Value value) {
  m_fields.fields()[key] = std::move(value);
  // The next FindRecord decodes the new value; whoever already holds the old record keeps that
  // object.
  m_records.erase(key);
  Publish();
}

// Runs after every table change made here. A missing "Verbose" leaves the logger as it is, but a
// missing "Serialization Mode" clears the source set earlier. A value of the wrong type throws,
// and for "Verbose" that happens before the mode is handled.
void EngineSettings::Publish() {
  if (const auto verbose = FindBool("Verbose")) QuillmarkLogger::instance().SetVerbose(*verbose);
  // The story loader may read the mode on its worker thread: it gets a copy, not the table.
  if (const auto mode = FindString("Serialization Mode"))
    FileLoader::SetSerializationModeSource([mode] { return mode; });
  else
    FileLoader::SetSerializationModeSource({});
}

// The pointer leads into the table: setting another key leaves it valid, Load does not.
const Nrbf::Value* EngineSettings::Find(std::string_view key) const {
  const auto found = fields().find(key);
  return found == fields().end() ? nullptr : &found->second;
}

std::string EngineSettings::Describe(std::string_view key) {
  return "The setting \"" + std::string(key) + "\" of " + std::string(s_resourcePath);
}

const Nrbf::Value& EngineSettings::Require(std::string_view key) const {
  const Nrbf::Value* value = Find(key);
  if (!value) throw SettingsError(Describe(key) + " is missing");
  return *value;
}

// Never returns, which callers rely on: FindBool and FindInt dereference their pointer right after
// the check.
void EngineSettings::WrongType(std::string_view key, const Nrbf::Value& value, std::string_view expected) {
  throw SettingsError(Describe(key) + " is " + value.Describe() + ", not " + std::string(expected));
}

std::optional<std::string> EngineSettings::FindString(std::string_view key) const {
  const Nrbf::Value* value = Find(key);
  if (!value) return std::nullopt;
  if (!value->IsString()) WrongType(key, *value, "a string");
  return value->AsString();
}

std::optional<bool> EngineSettings::FindBool(std::string_view key) const {
  const Nrbf::Value* value = Find(key);
  if (!value) return std::nullopt;
  const bool* flag = value->Get<bool>();
  if (!flag) WrongType(key, *value, "a Boolean");
  return *flag;
}

std::optional<int32_t> EngineSettings::FindInt(std::string_view key) const {
  const Nrbf::Value* value = Find(key);
  if (!value) return std::nullopt;
  const int32_t* number = value->Get<int32_t>();
  if (!number) WrongType(key, *value, "an Int32");
  return *number;
}

std::optional<std::vector<std::string>> EngineSettings::FindStringList(std::string_view key) const {
  const Nrbf::Value* value = Find(key);
  if (!value) return std::nullopt;
  std::vector<Nrbf::Value> items;
  // An array gives its items directly; anything else must pass as a list, and the decoder's error
  // is turned into one that names the key.
  if (value->IsArray()) {
    items = value->AsArray().items;
  } else {
    try {
      items = Nrbf::ListItems(*value);
    } catch (const Nrbf::Error&) {
      WrongType(key, *value, "a list of strings");
    }
  }
  std::vector<std::string> strings;
  for (const Nrbf::Value& item : items) {
    if (!item.IsString()) WrongType(key, *value, "a list of strings (an element is " + item.Describe() + ")");
    strings.push_back(item.AsString());
  }
  return strings;
}

std::string EngineSettings::GetString(std::string_view key) const {
  // Throws for a missing key, so the optional dereferenced next always holds a value. The other
  // Get readers work the same way.
  Require(key);
  return *FindString(key);
}

bool EngineSettings::GetBool(std::string_view key) const {
  Require(key);
  return *FindBool(key);
}

int32_t EngineSettings::GetInt(std::string_view key) const {
  Require(key);
  return *FindInt(key);
}

std::vector<std::string> EngineSettings::GetStringList(std::string_view key) const {
  Require(key);
  return *FindStringList(key);
}

std::shared_ptr<AdjustableObjectData> EngineSettings::FindRecord(std::string_view key) {
  // The cache comes first, so a record stored by SetRecord is found even when the table lacks the
  // key or holds another value.
  if (const auto cached = m_records.find(key); cached != m_records.end()) return cached->second;
  const Nrbf::Value* value = Find(key);
  if (!value) return nullptr;
  if (!value->IsClass()) WrongType(key, *value, "a settings record");
  std::shared_ptr<AdjustableObjectData> record;
  try {
    record = AdjustableObjectData::Decode(value->AsClass());
  } catch (const std::exception& e) {
    throw SettingsError(Describe(key) + " cannot be read: " + e.what());
  }
  // Reached only after a successful decode. A missing key or a failed decode leaves no entry, so
  // the next call looks at the table again.
  m_records.emplace(std::string(key), record);
  return record;
}

void EngineSettings::SetRecord(const std::string& key, std::shared_ptr<AdjustableObjectData> record) {
  // Changes the cache alone: Find and Contains still answer from the table, and a later Load, or
  // SetField on this key, drops the record.
  m_records[key] = std::move(record);
}

}  // namespace Quillmark
