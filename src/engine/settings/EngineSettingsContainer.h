#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "formats/nrbf/Value.h"

namespace Quillmark {

// The "Settings" resource as decoded: every named value as the authoring tool wrote it (strings,
// booleans, numbers, lists, settings records and other class records).
//
// Stream form: a class record "Quillmark.EngineSettingsContainer" of the game library with one
// member, m_fields, a System.Collections.Generic.Dictionary`2[[System.String],[System.Object]].
class EngineSettingsContainer {
 public:
  using Fields = std::map<std::string, Nrbf::Value, std::less<>>;
  static constexpr std::string_view s_className = "Quillmark.EngineSettingsContainer";

  EngineSettingsContainer() = default;
  explicit EngineSettingsContainer(Fields fields) : m_fields(std::move(fields)) {}

  // Throws std::runtime_error saying what is wrong when root is not such a record, or when a key
  // is not a string or appears twice.
  static EngineSettingsContainer FromValue(const Nrbf::Value& root);
  Nrbf::Value ToValue() const;

  const Fields& fields() const { return m_fields; }
  Fields& fields() { return m_fields; }

 private:
  Fields m_fields;
};

}  // namespace Quillmark
