#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"

namespace Platform {

// A stretch of the displayed text with the tags in force over it.
struct RichRun {
  size_t begin = 0;  // byte offsets into RichText::plain
  size_t end = 0;
  std::optional<Color> color;  // none: the text component's own colour
  bool bold = false;
  bool italic = false;
};

// Text with its markup resolved: "<color=#RRGGBB[AA]>" or "<color=name>" ... "</color>", "<b>" ... "</b>"
// and "<i>" ... "</i>", nested. Anything else that looks like a tag (an unknown name, a malformed
// colour, a closing tag with nothing open) is ordinary text and is displayed as written.
struct RichText {
  std::string plain;
  std::vector<RichRun> runs;  // cover plain from 0 to its end, in order, never empty for non-empty text

  static RichText Parse(std::string_view markup);
  static RichText Plain(std::string_view text);
};

}  // namespace Platform
