/*
 * Stores values by name for the running process; adding under an existing key replaces its value.
 */
#include "engine/settings/PlayerSettings.h"

namespace Quillmark {

void PlayerSettings::Add(std::string_view key, Nrbf::Value value) {
  m_values.insert_or_assign(std::string(key), std::move(value));
}

bool PlayerSettings::Contains(std::string_view key) const { return m_values.find(key) != m_values.end(); }

// A stored null looks like an absent key here; Contains tells them apart.
Nrbf::Value PlayerSettings::Get(std::string_view key) const {
  auto it = m_values.find(key);
  return it != m_values.end() ? it->second : Nrbf::Value();
}

}  // namespace Quillmark
