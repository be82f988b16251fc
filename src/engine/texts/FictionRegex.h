#pragma once

#include <string>

namespace Quillmark {

// Resolves the placeholders of dynamic story texts against the running story.
class FictionRegex {
 public:
  static std::string Substitute(const std::string& text);
};

}  // namespace Quillmark
