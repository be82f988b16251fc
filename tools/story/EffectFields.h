#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/effects/Catalogue.h"

namespace Quillmark::StoryTool {

// One visit of an effect's fields, by the field's name, in catalogue order (the catalogue's own
// field lists, which the story-file codecs walk too). Used both to fill a new effect from a source
// and to write an effect back as source, so the two cannot drift apart.
class EffectFieldVisitor {
 public:
  virtual ~EffectFieldVisitor() = default;
  virtual void Visit(std::string_view name, std::string& value) = 0;
  virtual void Visit(std::string_view name, std::optional<std::string>& value) = 0;
  // Whole numbers, counter hashes and object indices alike; the catalogue kind tells them apart.
  virtual void Visit(std::string_view name, int32_t& value) = 0;
  virtual void Visit(std::string_view name, uint8_t& value) = 0;
  virtual void Visit(std::string_view name, bool& value) = 0;
  virtual void Visit(std::string_view name, float& value) = 0;
  virtual void Visit(std::string_view name, char16_t& value) = 0;
  virtual void Visit(std::string_view name, std::vector<int32_t>& value) = 0;
  virtual void Visit(std::string_view name, PlayersMask& value) = 0;
  virtual void Visit(std::string_view name, std::optional<PlayersMask>& value) = 0;
  virtual void Visit(std::string_view name, Effects::MusicMode& value) = 0;
  // AddNeutralMessage's text and its dynamic-text flag travel together here; the flag's own visit,
  // as "hasDynamicText", comes first.
  virtual void VisitText(std::string_view name, Effects::AddNeutralMessage& effect) = 0;
};

class EffectFields {
 public:
  // A new effect of the class with its construction defaults; null for an unknown class.
  static std::shared_ptr<Effects::Effect> Create(std::string_view className);
  // Visits every field of the effect; false for a class the tool does not know.
  static bool Visit(Effects::Effect& effect, EffectFieldVisitor& visitor);
};

}  // namespace Quillmark::StoryTool
