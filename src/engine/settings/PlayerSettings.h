#pragma once

#include "formats/nrbf/Value.h"
#include "platform/core/ProcessService.h"

#include <map>
#include <string>
#include <string_view>

namespace Quillmark {

/// The in-memory table that carries menu choices into the game scene ("Online", "Player", "Name1", ...).
/// Process-wide, kept across scene changes, never written to disk. Main thread only.
class PlayerSettings : public Platform::ProcessService<PlayerSettings> {
 public:
  static constexpr std::string_view s_objectName = "Player Settings";

  /// Set or add.
  void Add(std::string_view key, Nrbf::Value value);
  bool Contains(std::string_view key) const;
  /// The value, or a null value when absent.
  Nrbf::Value Get(std::string_view key) const;

 private:
  std::map<std::string, Nrbf::Value, std::less<>> m_values;
};

}  // namespace Quillmark
