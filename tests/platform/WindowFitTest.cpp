#include <gtest/gtest.h>

#include "platform/backends/WindowFit.h"

namespace {

using Platform::FitWindow;
using Platform::FrameIn;
using Platform::PixelRect;
using Platform::Resolution;

// The window keeps the size asked for where it fits the desktop, and its shape where it does not.
TEST(WindowFit, TheWindowFitsTheScreenItOpensOn) {
  struct Case {
    Resolution usable;
    Resolution expected;
  };
  for (const Case& c : {Case{{1920, 1080}, {580, 1032}},  // a landscape desktop: the height decides
                        Case{{1280, 800}, {423, 752}},    // the 800-pixel screen of a small laptop
                        Case{{1440, 2560}, {720, 1280}},  // a tall display: the size asked for
                        Case{{0, 0}, {720, 1280}}}) {     // nothing known about the display
    SCOPED_TRACE(std::to_string(c.usable.width) + "x" + std::to_string(c.usable.height));
    const Resolution got = FitWindow({720, 1280}, c.usable);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
    if (c.usable.height > 0) {
      EXPECT_LE(got.height, c.usable.height);
    }
  }
}

// The game is framed in the story's shape, centred, whatever shape the window is given.
TEST(WindowFit, TheGameIsFramedInTheStorysShape) {
  const float portrait = 720.0f / 1280.0f;
  EXPECT_EQ(FrameIn({423, 752}, portrait), (PixelRect{0, 0, 423, 752}));
  EXPECT_EQ(FrameIn({1000, 700}, portrait), (PixelRect{303, 0, 394, 700})) << "wider: bars at the sides";
  EXPECT_EQ(FrameIn({400, 1000}, portrait), (PixelRect{0, 144, 400, 711})) << "taller: bars above and below";
  EXPECT_EQ(FrameIn({0, 0}, portrait).w, 1) << "a window of no size still has a frame to draw in";
}

}  // namespace
