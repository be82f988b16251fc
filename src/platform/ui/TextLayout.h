#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/layout/Geometry.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/RichText.h"

namespace Platform {

// Alignment of a text block in its box: vertical position (upper, middle, lower) × horizontal.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// How a text is set: everything the measurement depends on.
struct TextSettings {
  const FontFace* font = nullptr;  // none: nothing is measured or drawn
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  bool richText = true;
  bool wrap = true;      // break lines at the box width (on spaces; a word wider than the box is split)
  bool bestFit = false;  // shrink or grow between minSize and maxSize to fit the box
  int minSize = 10;
  int maxSize = 40;
};

struct TextLine {
  size_t begin = 0;  // byte offsets into the plain text; spaces at a wrap are left out
  size_t end = 0;
  float width = 0;
};

// The text laid out in a box: the lines, the size they take and the font size used.
struct TextLayoutResult {
  RichText text;
  std::vector<TextLine> lines;
  int fontSize = 0;
  float lineSkip = 0;     // height of the first line
  float lineAdvance = 0;  // added by each further line: line skip × line spacing
  float width = 0;        // widest line
  float height = 0;

  // Top-left corner of a line's box inside `box`, following the alignment.
  Vector2 LineOrigin(size_t line, const Rect& box, TextAnchor alignment) const;
};

// Text measurement with real font metrics. A block of n lines is line skip × (1 + (n − 1) × line
// spacing) high; an empty text has no lines and no height.
class TextLayout {
 public:
  // `box` is the size of the text's box; it bounds wrapping and best fit.
  static TextLayoutResult Generate(std::string_view text, const TextSettings& settings, Vector2 box);

  // Width the text needs without wrapping, at its font size.
  static float PreferredWidth(std::string_view text, const TextSettings& settings);
  // Height the text needs when wrapped at `width`, at its font size (best fit does not change it).
  static float PreferredHeight(std::string_view text, const TextSettings& settings, float width);
};

}  // namespace Platform
