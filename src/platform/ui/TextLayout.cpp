/*
 * Breaks a text into lines, measures the block they form and places each line by alignment. Every
 * layout goes through SetAt, where a Setter splits the resolved text at newlines, wraps each
 * paragraph, and leaves lines from which the block's width and height follow. A paragraph inside
 * one style run is wrapped by asking the font how much fits; one that mixes styles is measured
 * word by word. Best fit repeats the whole layout for each size it tries.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform {

namespace {

constexpr float kFitTolerance = 0.001f;

FontStyle Combine(FontStyle base, const RichRun& run) {
  int bits = static_cast<int>(base);
  if (run.bold) bits |= static_cast<int>(FontStyle::Bold);
  if (run.italic) bits |= static_cast<int>(FontStyle::Italic);
  return static_cast<FontStyle>(bits);
}

// Steps over UTF-8 continuation bytes (10xxxxxx) so a split never lands inside a character. Called
// at the end of the string it returns size() + 1, which the splitting loop in Paragraph relies on
// to stop.
size_t NextCodePoint(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

class Setter {
 public:
  Setter(const RichText& text, const TextSettings& settings, int size)
      : m_text(text), m_settings(settings), m_size(size) {}

  // A run followed by another counts up to where the next one starts, the last one as far as its ink
  // reaches: as the window places them.
  float Width(size_t begin, size_t end) const {
    float width = 0;
    for (const RichRun& run : m_text.runs) {
      const size_t b = std::max(begin, run.begin), e = std::min(end, run.end);
      if (b >= e) continue;
      const std::string_view piece = std::string_view(m_text.plain).substr(b, e - b);
      const FontStyle style = Combine(m_settings.fontStyle, run);
      width += static_cast<float>(e < end ? m_settings.font->Advance(piece, m_size, style)
                                          : m_settings.font->MeasureWidth(piece, m_size, style));
    }
    return width;
  }

  std::vector<TextLine> Lines(float maxWidth) const {
    std::vector<TextLine> lines;
    const std::string& s = m_text.plain;
    if (s.empty()) return lines;
    size_t paragraph = 0;
    while (true) {
      const size_t newline = s.find('\n', paragraph);
      const size_t end = newline == std::string::npos ? s.size() : newline;
      Paragraph(paragraph, end, maxWidth, lines);
      if (newline == std::string::npos) break;
      // A trailing newline leaves an empty last paragraph: "a\n" gives Paragraph(0, 1) and then
      // Paragraph(2, 2), so two lines.
      paragraph = newline + 1;
    }
    return lines;
  }

 private:
  void Push(std::vector<TextLine>& lines, size_t begin, size_t end) const {
    lines.push_back({begin, end, Width(begin, end)});
  }

  const RichRun* SingleRun(size_t begin, size_t end) const {
    for (const RichRun& run : m_text.runs)
      if (run.begin <= begin && end <= run.end) return &run;
    return nullptr;
  }

  // One style over the whole paragraph: the font says how much of the rest fits, once per line,
  // and the line breaks at the last space within that (or inside a word wider than the box).
  void FastParagraph(size_t begin, size_t end, const RichRun& run, float maxWidth, std::vector<TextLine>& lines) const {
    const std::string& s = m_text.plain;
    const FontStyle style = Combine(m_settings.fontStyle, run);
    // FitLength takes whole pixels; the tolerance keeps a box of 99.9995 from dropping to 99.
    const int limit = static_cast<int>(std::floor(maxWidth + kFitTolerance));
    size_t i = begin;
    while (true) {
      while (i < end && s[i] == ' ') ++i;
      if (i >= end) return;
      const std::string_view rest = std::string_view(s).substr(i, end - i);
      // The font shapes whatever it is given: offer about one line's worth, more only when it all fits.
      size_t offered = std::min(rest.size(), static_cast<size_t>(limit / (0.2f * static_cast<float>(m_size))) + 8);
      size_t fit = m_settings.font->FitLength(rest.substr(0, offered), m_size, style, limit);
      // A fully used offer does not show where the line ends, so it doubles until something is
      // left over or the text runs out. At size 20 and limit 310 the offers are 85, 170, 340
      // bytes.
      while (fit == offered && offered < rest.size()) {
        offered = std::min(rest.size(), offered * 2);
        fit = m_settings.font->FitLength(rest.substr(0, offered), m_size, style, limit);
      }
      size_t lineEnd;
      if (fit >= rest.size()) {
        lineEnd = end;
      } else if (rest[fit] == ' ') {
        lineEnd = i + fit;
      } else {
        // With fit 0, fit - 1 would wrap around and search the whole rest. For "hello world" and
        // fit 8, the space at 5 is found and the line is "hello".
        const size_t space = fit == 0 ? std::string_view::npos : rest.rfind(' ', fit - 1);
        // Without a space the word itself is split, taking at least one code point even if it does
        // not fit; otherwise i would stay put and the loop would never end.
        lineEnd = space == std::string_view::npos ? i + std::max(fit, NextCodePoint(s, i) - i) : i + space;
      }
      size_t trimmed = lineEnd;
      while (trimmed > i && s[trimmed - 1] == ' ') --trimmed;
      Push(lines, i, trimmed);
      i = lineEnd;
    }
  }

  void Paragraph(size_t begin, size_t end, float maxWidth, std::vector<TextLine>& lines) const {
    const std::string& s = m_text.plain;
    if (maxWidth == std::numeric_limits<float>::infinity()) {
      Push(lines, begin, end);
      return;
    }
    // Earlier paragraphs' lines are already in the list, so only a comparison with this count
    // tells whether this one added any.
    const size_t before = lines.size();
    if (const RichRun* run = SingleRun(begin, end)) {
      FastParagraph(begin, end, *run, maxWidth, lines);
      if (lines.size() == before) Push(lines, begin, begin);
      return;
    }
    size_t lineStart = begin, lineEnd = begin;
    bool hasWord = false;
    size_t i = begin;
    while (i < end) {
      if (s[i] == ' ') {
        ++i;
        continue;
      }
      size_t wordEnd = s.find(' ', i);
      // The search runs over the whole text and may find a space in a later paragraph.
      if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
      if (!hasWord) lineStart = i;
      // The line is measured again from its start with each word, since word widths do not simply
      // add up: spaces count, and the last run is measured to its ink.
      if (Width(lineStart, wordEnd) <= maxWidth + kFitTolerance) {
        lineEnd = wordEnd;
        hasWord = true;
        i = wordEnd;
        continue;
      }
      if (hasWord) {
        Push(lines, lineStart, lineEnd);
        hasWord = false;
        continue;  // the same word starts the next line
      }
      // A word wider than the box on a line of its own: split it where it stops fitting.
      size_t cut = NextCodePoint(s, i);
      for (size_t next = NextCodePoint(s, cut); next <= wordEnd && Width(i, next) <= maxWidth + kFitTolerance;
           next = NextCodePoint(s, next))
        cut = next;
      Push(lines, i, cut);
      // The remainder is treated as an ordinary word, so later words can join it: with room for
      // four equal characters, "abcdef g" becomes "abcd" and "ef g".
      i = cut;
    }
    if (hasWord)
      Push(lines, lineStart, lineEnd);
    else if (lines.size() == before)
      Push(lines, begin, begin);  // an empty paragraph is still a line
  }

  const RichText& m_text;
  const TextSettings& m_settings;
  int m_size;
};

TextLayoutResult SetAt(RichText text, const TextSettings& settings, int size, float maxWidth) {
  TextLayoutResult result;
  result.fontSize = size;
  if (!settings.font || size <= 0) {
    result.text = std::move(text);
    return result;
  }
  // The setter keeps a reference to text, so text may be moved into the result only once the lines
  // are made. Their byte offsets stay valid after the move.
  const Setter setter(text, settings, size);
  result.lines = setter.Lines(maxWidth);
  result.lineSkip = static_cast<float>(settings.font->LineSkip(size, settings.fontStyle));
  result.lineAdvance = result.lineSkip * settings.lineSpacing;
  for (const TextLine& line : result.lines) result.width = std::max(result.width, line.width);
  // Without this check size() - 1 would wrap around for an empty text. Three lines with skip 20
  // and spacing 1.5 give 20 + 2 × 30 = 80.
  if (!result.lines.empty())
    result.height = result.lineSkip + static_cast<float>(result.lines.size() - 1) * result.lineAdvance;
  result.text = std::move(text);
  return result;
}

RichText Resolve(std::string_view text, const TextSettings& settings) {
  return settings.richText ? RichText::Parse(text) : RichText::Plain(text);
}

// The width matters even with wrapping, because a line keeps at least one code point however
// narrow the box is.
bool Fits(const TextLayoutResult& r, Vector2 box) {
  return r.height <= box.y + kFitTolerance && r.width <= box.x + kFitTolerance;
}

}  // namespace

// Y grows upward, so further lines subtract their advance. MiddleRight (5) is column 2, row 1; a
// block 40 high in a box 100 high at y 0 has its top at 70, with 30 free on either side.
Vector2 TextLayoutResult::LineOrigin(size_t line, const Rect& box, TextAnchor alignment) const {
  const int a = static_cast<int>(alignment);
  const int column = a % 3, row = a / 3;
  const float lineWidth = line < lines.size() ? lines[line].width : 0;
  const float x = column == 0 ? box.x : column == 1 ? box.x + (box.width - lineWidth) * 0.5f : box.xMax() - lineWidth;
  const float top = row == 0 ? box.yMax() : row == 1 ? box.y + (box.height + height) * 0.5f : box.y + height;
  return {x, top - static_cast<float>(line) * lineAdvance};
}

TextLayoutResult TextLayout::Generate(std::string_view text, const TextSettings& settings, Vector2 box) {
  const float maxWidth = settings.wrap ? std::max(box.x, 0.0f) : std::numeric_limits<float>::infinity();
  RichText rich = Resolve(text, settings);
  if (!settings.bestFit || !settings.font) return SetAt(std::move(rich), settings, settings.fontSize, maxWidth);
  // A minimum above the maximum collapses the range to the maximum, itself raised to at least 1.
  int lo = std::max(1, std::min(settings.minSize, settings.maxSize));
  int hi = std::max(lo, settings.maxSize);
  // The largest size that fits; the smallest allowed when none does.
  while (lo < hi) {
    // Rounding up keeps the search moving: with 17 and 18 left, mid is 18, whereas rounding down
    // would retry 17 forever.
    const int mid = lo + (hi - lo + 1) / 2;
    if (Fits(SetAt(rich, settings, mid, maxWidth), box))
      lo = mid;
    else
      hi = mid - 1;
  }
  return SetAt(std::move(rich), settings, lo, maxWidth);
}

float TextLayout::PreferredWidth(std::string_view text, const TextSettings& settings) {
  return SetAt(Resolve(text, settings), settings, settings.fontSize, std::numeric_limits<float>::infinity()).width;
}

float TextLayout::PreferredHeight(std::string_view text, const TextSettings& settings, float width) {
  const float maxWidth = settings.wrap ? std::max(width, 0.0f) : std::numeric_limits<float>::infinity();
  return SetAt(Resolve(text, settings), settings, settings.fontSize, maxWidth).height;
}

}  // namespace Platform
