#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/nrbf/Value.h"
#include "tools/story/Diagnostics.h"

namespace Quillmark::StoryTool {

// Typed object graphs written as YAML, for the binary object resources of the content.
// Scalars: true/false are Boolean, whole numbers Int32, numbers with a point Single, anything else
// (and anything quoted) String. A list is a List`1 of its items' common type (String, Int32,
// Single, Boolean, or a record class), else of Object. A map with "$record: Quillmark.Name" is a
// class record of the game library whose members are the other keys, in the order written.

// content/settings/engine.yaml -> the "Settings" resource: an EngineSettingsContainer whose
// m_fields hold every top-level key.
class SettingsSource {
 public:
  static std::optional<std::vector<uint8_t>> Compile(const std::string& path, Diagnostics& diagnostics);
};

// content/achievements.yaml -> "Data/achievements": a Quillmark.ObjectsContainer record whose
// `objects` array holds Quillmark.Achievement records (name, ids: platform -> identifier).
class AchievementsSource {
 public:
  static std::optional<std::vector<uint8_t>> Compile(const std::string& path, Diagnostics& diagnostics);
};

}  // namespace Quillmark::StoryTool
