#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

struct EffectFieldInfo {
  std::string_view name;  // the field's name in the engine, as written in sources
  FieldKind kind;
  std::string_view defaultValue;  // construction default when not the type's zero, as source text
  // The values allowed, separated by spaces, each with "=meaning" when it needs one; empty when any.
  std::string_view choices = {};

  std::vector<std::string> Choices(bool described = false) const;
};

struct EffectInfo {
  std::string_view className;
  int subtype;  // protocol-buffers subtype number; -1 for classes only "NETBinary" files can hold
  std::vector<EffectFieldInfo> fields;

  const EffectFieldInfo* Field(std::string_view name) const;
};

// The effect classes a story source may use, with the fields an author sets.
class EffectCatalogue {
 public:
  static const std::vector<EffectInfo>& All();
  static const EffectInfo* Find(std::string_view className);
};

}  // namespace Quillmark::StoryTool
