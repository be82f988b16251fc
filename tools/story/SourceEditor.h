#pragma once

#include <string>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// One string of a source to set: the text as read (with the places of its strings), the object
// it belongs to, and the language and value to give it.
struct TextChange {
  LocalizedText before;
  SourceLocation object;
  std::string language;
  std::string value;
};

// Changes strings of a source's own text in place, so that comments, key order and layout stay
// as the author wrote them: a changed translation replaces its string, a translation missing from
// a map is added to it, and a string shared by every language becomes a map of one per language.
class SourceEditor {
 public:
  // Throws std::runtime_error naming the place when a string cannot be found where the reader
  // saw it.
  static std::string Apply(const std::string& text, const std::vector<TextChange>& changes,
                           const std::vector<std::string>& languages);
};

}  // namespace Quillmark::StoryTool
