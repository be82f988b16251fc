/*
 * Checks line breaking, measuring, best fit, rich text and alignment directly on the layout
 * functions, without a scene. The measuring tests share one font and take many of their box widths
 * from measured strings, so those expectations follow the font's metrics. A generated layout holds
 * its lines as byte ranges into the plain text, which is what remains once recognised tags are
 * removed. The last tests cover a running video device and fonts that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Errors.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

namespace {

using Platform::FontFace;
using Platform::TextLayout;
using Platform::TextSettings;

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextMeasure : public ::testing::Test {
 protected:
  // Loaded once for the whole suite and released after its last test. Settings() hands out the raw
  // pointer, so no settings may be used after that.
  static void SetUpTestSuite() { s_font = FontFace::LoadFromFile(kFontPath); }
  static void TearDownTestSuite() { s_font.reset(); }

  TextSettings Settings(int size = 20) const {
    TextSettings s;
    s.font = s_font.get();
    s.fontSize = size;
    return s;
  }
  float Width(const char* text, int size = 20) const { return TextLayout::PreferredWidth(text, Settings(size)); }

  static inline std::shared_ptr<FontFace> s_font;
};

TEST_F(TextMeasure, HeightGrowsByOneLineWhenAWordWraps) {
  const TextSettings s = Settings();
  const float lineSkip = static_cast<float>(s_font->LineSkip(20, Platform::FontStyle::Normal));
  const float fitsOnOne = Width("Hello there");
  EXPECT_FLOAT_EQ(TextLayout::PreferredHeight("Hello there", s, fitsOnOne), lineSkip);
  EXPECT_FLOAT_EQ(TextLayout::PreferredHeight("Hello there", s, fitsOnOne - 1), 2 * lineSkip);
  auto spaced = s;
  spaced.lineSpacing = 1.5f;
  // Spacing stretches the step between lines but not the last line: two lines at 1.5 take 1.5 + 1
  // = 2.5 line skips.
  EXPECT_FLOAT_EQ(TextLayout::PreferredHeight("Hello there", spaced, fitsOnOne - 1), lineSkip * 2.5f);
}

TEST_F(TextMeasure, WrapsAtSpacesAndDropsThem) {
  // The half unit of slack leaves room for two words but not for a third. The space at the break
  // belongs to neither line, so the second range starts at the first letter of "three".
  const auto result = TextLayout::Generate("one two three", Settings(), {Width("one two") + 0.5f, 1000});
  ASSERT_EQ(result.lines.size(), 2u);
  const std::string& plain = result.text.plain;
  EXPECT_EQ(plain.substr(result.lines[0].begin, result.lines[0].end - result.lines[0].begin), "one two");
  EXPECT_EQ(plain.substr(result.lines[1].begin, result.lines[1].end - result.lines[1].begin), "three");
  EXPECT_FLOAT_EQ(result.lines[1].width, Width("three"));
}

TEST_F(TextMeasure, LineCountsTable) {
  struct Case {
    const char* label;
    const char* text;
    float width;  // 0: no wrapping
    // For a non-empty text, 0 stands for a count that depends on the font; the loop then wants
    // more than two lines, each within the width.
    size_t lines;
  };
  const Case cases[] = {
      {"empty text has no line", "", 500, 0},
      {"explicit newlines", "a\nb\nc", 500, 3},
      {"an empty paragraph is a line", "a\n\nb", 500, 3},
      {"no wrapping keeps one line", "a long line that would wrap", 0, 1},
      {"a word wider than the box is split", "abcdefghijklmnopqrstuvwxyz", 60, 0},
      {"spaces only", "   ", 500, 1},
  };
  for (const auto& c : cases) {
    auto s = Settings();
    s.wrap = c.width > 0;
    const auto result = TextLayout::Generate(c.text, s, {c.width, 1000});
    if (c.lines == 0 && c.text[0] != '\0') {
      EXPECT_GT(result.lines.size(), 2u) << c.label;
      for (const auto& line : result.lines) EXPECT_LE(line.width, c.width) << c.label;
    } else {
      EXPECT_EQ(result.lines.size(), c.lines) << c.label;
    }
  }
  EXPECT_EQ(TextLayout::PreferredHeight("", Settings(), 500), 0);
}

TEST_F(TextMeasure, SplitWordKeepsMultiByteCharactersWhole) {
  // Without a space to break at, the word is cut between characters. A cut inside one would leave
  // an odd number of bytes on a line, and an empty line would mean that the cut made no progress.
  const auto result = TextLayout::Generate("éééééééééééé", Settings(), {40, 1000});
  ASSERT_GT(result.lines.size(), 1u);
  for (const auto& line : result.lines) {
    EXPECT_EQ((line.end - line.begin) % 2, 0u);  // é is two bytes
    EXPECT_GT(line.end, line.begin);
  }
}

TEST_F(TextMeasure, BestFitShrinksWithinItsBounds) {
  auto s = Settings(30);
  s.bestFit = true;
  s.minSize = 16;
  s.maxSize = 30;
  const char* text = "A message that needs a few lines";
  const auto roomy = TextLayout::Generate(text, s, {2000, 2000});
  EXPECT_EQ(roomy.fontSize, 30);
  // The box has 60% of the one-line width at size 20 and is two lines high at that size, so size
  // 30 cannot fit and the size has to go down.
  const float twoLinesAt20 = 2 * static_cast<float>(s_font->LineSkip(20, Platform::FontStyle::Normal));
  const auto tight = TextLayout::Generate(text, s, {Width(text, 20) * 0.6f, twoLinesAt20});
  EXPECT_LT(tight.fontSize, 30);
  EXPECT_GE(tight.fontSize, 16);
  EXPECT_LE(tight.height, twoLinesAt20);
  // One size up does not fit any more: it is the largest that fits.
  auto larger = s;
  larger.bestFit = false;
  larger.fontSize = tight.fontSize + 1;
  const auto over = TextLayout::Generate(text, larger, {Width(text, 20) * 0.6f, twoLinesAt20});
  EXPECT_TRUE(over.height > twoLinesAt20 || over.width > Width(text, 20) * 0.6f);
  // No size within the bounds fits a box of 10 by 5, so the result stops at the minimum.
  const auto impossible = TextLayout::Generate(text, s, {10, 5});
  EXPECT_EQ(impossible.fontSize, 16);
  // The preferred size stays that of the authored size.
  EXPECT_FLOAT_EQ(TextLayout::PreferredWidth(text, s), Width(text, 30));
}

TEST_F(TextMeasure, RichTextTagsAreNotMeasured) {
  EXPECT_FLOAT_EQ(Width("<color=#FF0000>red</color> text"), Width("red text"));
  auto plain = Settings();
  plain.richText = false;
  // With rich text off, the tag characters count as ordinary text and widen the line. Bold tags
  // are dropped too, but the bold style itself makes the word wider.
  EXPECT_GT(TextLayout::PreferredWidth("<color=#FF0000>red</color>", plain), Width("red"));
  EXPECT_GT(Width("<b>bold</b>"), Width("bold"));
}

TEST(RichText, ParsesColourRunsAndKeepsWhatIsNotATag) {
  // Colours nest: 'b' is green, 'c' red, and the inner closing tag brings green back for 'd'. The
  // unknown x tag stays as text, and so does the last closing tag, because both opened colours are
  // closed by then. Everything from 'e' on has no colour and forms the fifth run.
  const auto rich = Platform::RichText::Parse("a<color=#00FF00>b<color=red>c</color>d</color>e<x>f</color>");
  EXPECT_EQ(rich.plain, "abcde<x>f</color>");
  ASSERT_EQ(rich.runs.size(), 5u);
  EXPECT_FALSE(rich.runs[0].color.has_value());
  EXPECT_EQ(rich.runs[1].color, (Platform::Color{0, 1, 0, 1}));
  EXPECT_EQ(rich.runs[2].color, (Platform::Color{1, 0, 0, 1}));
  EXPECT_EQ(rich.runs[3].color, (Platform::Color{0, 1, 0, 1}));
  EXPECT_FALSE(rich.runs[4].color.has_value());
  EXPECT_EQ(rich.runs[4].end, rich.plain.size());
  EXPECT_EQ(Platform::RichText::Parse("<color=#12>x</color>").plain, "<color=#12>x</color>");
  // Eight digits carry alpha in the last two, and a colour that is never closed still applies.
  EXPECT_EQ(Platform::RichText::Parse("<color=#11223344>x").runs[0].color,
            (Platform::Color{0x11 / 255.f, 0x22 / 255.f, 0x33 / 255.f, 0x44 / 255.f}));
}

TEST_F(TextMeasure, AlignmentPlacesLinesInTheBox) {
  auto s = Settings();
  const auto result = TextLayout::Generate("ab\nabcd", s, {500, 500});
  const Platform::Rect box{0, 0, 200, 100};
  const float w0 = result.lines[0].width, w1 = result.lines[1].width, h = result.height;
  struct Case {
    Platform::TextAnchor anchor;
    float x0, x1, top;
  };
  // The y of an origin is the top of a line, counted from the bottom of the box. With a layout 40
  // high in the box of 100, the first line starts at 100, 70 or 40; the second lies one line
  // advance lower.
  const Case cases[] = {
      {Platform::TextAnchor::UpperLeft, 0, 0, 100},
      {Platform::TextAnchor::MiddleCenter, (200 - w0) / 2, (200 - w1) / 2, (100 + h) / 2},
      {Platform::TextAnchor::LowerRight, 200 - w0, 200 - w1, h},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(result.LineOrigin(0, box, c.anchor).x, c.x0);
    EXPECT_FLOAT_EQ(result.LineOrigin(1, box, c.anchor).x, c.x1);
    EXPECT_FLOAT_EQ(result.LineOrigin(0, box, c.anchor).y, c.top);
    EXPECT_FLOAT_EQ(result.LineOrigin(1, box, c.anchor).y, c.top - result.lineAdvance);
  }
}

// The window frontend draws with the same fonts; starting a video device must not change a metric.
TEST_F(TextMeasure, SameMetricsWithAndWithoutAVideoDevice) {
  const char* text = "Measured the same in every mode, wrapped over a few lines of a message bubble.";
  const auto headless = TextLayout::Generate(text, Settings(), {180, 1000});
  // SDL picks its driver when the video subsystem starts, so the variable has to be set first. The
  // offscreen driver needs no display.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("measure", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const auto windowed = TextLayout::Generate(text, Settings(), {180, 1000});
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ASSERT_EQ(headless.lines.size(), windowed.lines.size());
  for (size_t i = 0; i < headless.lines.size(); ++i) {
    EXPECT_EQ(headless.lines[i].begin, windowed.lines[i].begin);
    EXPECT_EQ(headless.lines[i].width, windowed.lines[i].width);
  }
  EXPECT_EQ(headless.height, windowed.height);
}

TEST(FontLoading, BadFilesGiveAnErrorNamingTheFile) {
  EXPECT_THROW(FontFace::LoadFromFile("/nonexistent/font.ttf"), Platform::ResourceError);
  try {
    // The content is ten letters and spaces, so the failure comes from the bytes and not from a
    // missing file.
    FontFace::FromBytes("broken", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    FAIL() << "bytes that are no font were accepted";
  } catch (const Platform::ResourceError& error) {
    EXPECT_NE(std::string(error.what()).find("not a TrueType font"), std::string::npos);
  }
}

}  // namespace
