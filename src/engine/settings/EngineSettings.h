#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/AdjustableObjectData.h"
#include "engine/settings/EngineSettingsContainer.h"
#include "platform/core/ProcessService.h"

namespace Quillmark {

// A setting that is missing where it is required, or whose value has another type than its
// readers expect. The message names the resource and the key.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The engine settings: the named values of the "Settings" resource, from which every configurable
// value of the program is read. One instance for the process, made on first use on the scene
// object "Engine Settings" and kept across scene loads. Main thread only.
//
// Typed reads: Get* throw SettingsError when the key is missing or holds another type; Find*
// return nothing for a missing key and throw for another type.
class EngineSettings : public Platform::ProcessService<EngineSettings> {
 public:
  static constexpr std::string_view s_objectName = "Engine Settings";
  static constexpr std::string_view s_resourcePath = "Settings";

  const EngineSettingsContainer::Fields& fields() const { return m_fields.fields(); }

  // Replaces the table with the decoded stream; origin names the bytes in errors. On a stream
  // that does not decode, throws SettingsError and keeps the table as it was.
  void Load(std::span<const uint8_t> bytes, std::string_view origin);
  // Set-or-add; settings records read before keep their decoded object until replaced here.
  void SetField(const std::string& key, Nrbf::Value value);
  bool Contains(std::string_view key) const { return fields().find(key) != fields().end(); }
  // The raw value, null when the key is missing.
  const Nrbf::Value* Find(std::string_view key) const;

  std::string GetString(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  int32_t GetInt(std::string_view key) const;
  // A list of strings: a List`1 of strings or a string array.
  std::vector<std::string> GetStringList(std::string_view key) const;
  std::optional<std::string> FindString(std::string_view key) const;
  std::optional<bool> FindBool(std::string_view key) const;
  std::optional<int32_t> FindInt(std::string_view key) const;
  std::optional<std::vector<std::string>> FindStringList(std::string_view key) const;

  // The settings record under key, decoded once and then shared: changes made to it (the menus
  // change "Loader Data") are seen by every later reader. Null when the key is missing; throws
  // SettingsError when the value is not a record of a registered record class.
  std::shared_ptr<AdjustableObjectData> FindRecord(std::string_view key);
  template <class T>
  std::shared_ptr<T> FindRecord(std::string_view key) {
    auto record = FindRecord(key);
    if (!record) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(record);
    if (!typed) throw SettingsError(Describe(key) + " is not a record of the type its reader takes");
    return typed;
  }
  void SetRecord(const std::string& key, std::shared_ptr<AdjustableObjectData> record);

 protected:
  void OnServiceAwake() override;
  void OnServiceDestroy() override;

 private:
  static std::string Describe(std::string_view key);
  const Nrbf::Value& Require(std::string_view key) const;
  [[noreturn]] static void WrongType(std::string_view key, const Nrbf::Value& value, std::string_view expected);
  // Hands the values other services read at start-up to them.
  void Publish();

  EngineSettingsContainer m_fields;
  std::map<std::string, std::shared_ptr<AdjustableObjectData>, std::less<>> m_records;
};

}  // namespace Quillmark
