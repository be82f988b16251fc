/*
 * Checks that coloured words in story markup stay readable on their background. ContrastRatio is
 * pinned first on known pairs, because the bubble test then uses it to judge the colour
 * WithLegibleColors wrote into its result. The last test covers markup that must come back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/Legibility.h"

namespace {

using Platform::Color;
using Quillmark::ContrastRatio;
using Quillmark::WithLegibleColors;

Color Of(const char* hex) { return *Color::Parse(hex); }

// The colour written in the first "<color=...>" of the markup.
Color FirstColor(const std::string& markup) {
  // Skips the seven characters of the tag's opening; the markup must hold such a tag with a colour
  // Parse accepts, since the result is dereferenced.
  const size_t at = markup.find("<color=") + 7;
  return *Color::Parse(markup.substr(at, markup.find('>', at) - at));
}

TEST(Legibility, TheContrastRatioIsTheGuidelinesOne) {
  EXPECT_NEAR(ContrastRatio(Color::Black(), Color::White()), 21.0, 1e-6);
  EXPECT_NEAR(ContrastRatio(Of("#777777"), Of("#777777")), 1.0, 1e-6);
  EXPECT_NEAR(ContrastRatio(Of("#767676"), Color::White()), 4.54, 0.01);
}

// The shipped coded-word yellow on each kind of bubble it can be said on.
TEST(Legibility, CodedWordsStandOutOnEveryBubble) {
  struct Case {
    const char* background;
    bool changed;
  };
  for (const Case& c : {Case{"#fbeee2", true}, Case{"#e6eefb", true}, Case{"#dff0d8", true}, Case{"#101018", false},
                        Case{"#3a78c9", true}}) {
    SCOPED_TRACE(c.background);
    const std::string shown = WithLegibleColors("Read: <color=#F2C74D>lantern</color>.", Of(c.background));
    EXPECT_GE(ContrastRatio(FirstColor(shown), Of(c.background)), 4.5);
    // The yellow tag survives only where it already reaches 4.5, on the near-black #101018; on the
    // other four it must be gone.
    EXPECT_EQ(shown.find("<color=#F2C74D>") == std::string::npos, c.changed) << shown;
    EXPECT_NE(shown.find(">lantern</color>."), std::string::npos) << "the words and spaces stay as they were";
  }
}

TEST(Legibility, OtherMarkupIsLeftAsWritten) {
  for (const char* markup : {"<color=red>word</color>", "<color=#F2C>short</color>", "<b>bold</b>", "no markup",
                             "<color=#F2C74D unclosed"}) {
    SCOPED_TRACE(markup);
    EXPECT_EQ(WithLegibleColors(markup, Of("#fbeee2")), markup);
  }
}

}  // namespace
