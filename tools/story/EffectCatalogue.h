#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

struct EffectFieldInfo {
  std::string_view name;  // the field's name in the engine, as written in sources
  FieldKind kind;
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

// The effect classes a story source may use, with the fields an author sets: the engine's catalogue
// (engine/effects/Catalogue.h: classes, subtypes, fields in order, construction defaults) with each
// field's kind read from its type, and from the table of `AuthoringKinds` where a source writes it
// as more than its type (a counter's name for a number, the allowed characters of an operator).
class EffectCatalogue {
 public:
  static const std::vector<EffectInfo>& All();
  static const EffectInfo* Find(std::string_view className);
};

// A field whose source form says more than its type.
struct AuthoringKind {
  std::string_view className;
  std::string_view field;
  FieldKind kind;
  std::string_view choices = {};
};
std::span<const AuthoringKind> AuthoringKinds();

}  // namespace Quillmark::StoryTool
