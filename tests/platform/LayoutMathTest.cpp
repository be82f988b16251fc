/*
 * Checks the layout arithmetic on plain values, with no application or objects. A RectLayout is
 * placed inside a fixed parent rectangle, and the result is compared with coordinates worked out
 * by hand. The other tests go the opposite way, from a pivot, edge offsets or a wanted size back
 * to the stored position and size delta, so the conversions must agree with each other.
 */
#include <gtest/gtest.h>

#include "platform/layout/LayoutMath.h"

namespace {

using Platform::Rect;
using Platform::RectLayout;
using Platform::Vector2;
namespace Layout = Platform::Layout;

void ExpectRect(const Rect& actual, const Rect& expected, const char* label) {
  EXPECT_FLOAT_EQ(actual.x, expected.x) << label;
  EXPECT_FLOAT_EQ(actual.y, expected.y) << label;
  EXPECT_FLOAT_EQ(actual.width, expected.width) << label;
  EXPECT_FLOAT_EQ(actual.height, expected.height) << label;
}

// A 400 × 300 parent with its pivot in the middle: its rectangle is (−200, −150) to (200, 150).
constexpr Rect kParent = Layout::ParentRect({400, 300}, {0.5f, 0.5f});

// The braces of a box give its lower anchor, upper anchor, pivot, anchored position and size
// delta, in that order.
struct PlacementCase {
  const char* label;
  RectLayout box;
  Rect expected;  // in the parent's space
};

TEST(LayoutMath, PlacesBoxesByAnchorsPivotPositionAndSize) {
  const PlacementCase cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}}, {-50, -25, 100, 50}},
      {"bottom-left corner, pivot on it", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}}, {-190, -130, 100, 50}},
      {"stretched with a 10 px inset", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}}, {-190, -140, 380, 280}},
      {"top strip, pivot on its top edge", {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}}, {-200, 100, 400, 40}},
      {"right side, pivot on its right edge",
       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-15, 0}, {80, 30}},
       {105, -15, 80, 30}},
      {"anchors spread, pivot off-centre", {{0.25f, 0}, {0.75f, 0.5f}, {0, 0}, {5, 5}, {10, 0}}, {-95, -145, 210, 150}},
  };
  // For the spread anchors, x runs from -100 to 100, a span of 200, and the size delta of 10 makes
  // the width 210. The pivot is the box's lower left corner, so its left edge is -100 + 5 = -95.
  for (const auto& c : cases) ExpectRect(Layout::RectInParent(c.box, kParent), c.expected, c.label);
}

TEST(LayoutMath, AnchoredPositionForInvertsThePlacement) {
  const RectLayout box{{0, 1}, {1, 1}, {0.5f, 1}, {12, -34}, {-8, 60}};
  // The anchors meet the pivot at (0, 150), and adding the position (12, -34) gives (12, 116).
  const Vector2 pivot = Layout::PivotInParent(box, kParent);
  const Vector2 back = Layout::AnchoredPositionFor(box, kParent, pivot);
  EXPECT_FLOAT_EQ(back.x, 12);
  EXPECT_FLOAT_EQ(back.y, -34);
}

TEST(LayoutMath, OffsetsAreTheCornersRelativeToTheAnchors) {
  RectLayout box{{0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 10}, {-20, -40}};
  // The lower offset is position minus pivot times size delta: 5 + 10 = 15 and 10 + 20 = 30. The
  // upper one adds the remaining share: 5 - 10 = -5 and 10 - 20 = -10.
  EXPECT_EQ(Layout::OffsetMin(box), (Vector2{15, 30}));
  EXPECT_EQ(Layout::OffsetMax(box), (Vector2{-5, -10}));
  Layout::SetOffsetMin(box, {0, 0});
  Layout::SetOffsetMax(box, {0, 0});
  EXPECT_EQ(box.sizeDelta, (Vector2{0, 0}));
  EXPECT_EQ(box.anchoredPosition, (Vector2{0, 0}));
}

// Offsets say where the edges are; the pivot only changes how that is stored in position and size.
TEST(LayoutMath, SettingOffsetsGivesTheSameEdgesWhateverThePivot) {
  const Vector2 pivots[] = {{0, 0}, {0.5f, 0.5f}, {1, 1}, {0, 1}, {0.3f, 0.8f}};
  for (const Vector2 pivot : pivots) {
    // The starting position and size delta are arbitrary, because setting both offsets must
    // replace them completely.
    RectLayout box{{0, 0}, {1, 1}, pivot, {7, -3}, {11, 13}};
    Layout::SetOffsetMin(box, {10, 10});
    Layout::SetOffsetMax(box, {-10, -10});
    ExpectRect(Layout::RectInParent(box, kParent), {-190, -140, 380, 280}, "inset 10");
    // The size delta is -10 - 10 = -20 for every pivot; only the position differs, for example
    // (10, 10) for pivot (0, 0) and (0, 0) for the centre.
    EXPECT_EQ(box.sizeDelta, (Vector2{-20, -20}));
  }
}

struct SizeCase {
  const char* label;
  Vector2 anchorMin, anchorMax;
  float width;
  float expectedDeltaX;
};

TEST(LayoutMath, SizeWithCurrentAnchorsSubtractsTheAnchorSpan) {
  const SizeCase cases[] = {
      {"fixed anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, 120, 120},
      {"stretched", {0, 0}, {1, 1}, 120, -280},
      {"half span", {0.25f, 0}, {0.75f, 1}, 120, -80},
  };
  for (const auto& c : cases) {
    RectLayout box{c.anchorMin, c.anchorMax, {0.5f, 0.5f}, {0, 0}, {1, 1}};
    // The parent is 400 wide, so full anchors need 120 - 400 = -280 and half-span anchors 120 -
    // 200 = -80.
    Layout::SetSizeWithCurrentAnchors(box, Platform::Axis::Horizontal, c.width, kParent.size());
    EXPECT_FLOAT_EQ(box.sizeDelta.x, c.expectedDeltaX) << c.label;
    EXPECT_FLOAT_EQ(Layout::Size(box, kParent.size()).x, c.width) << c.label;
    // Sizing one axis must leave the other alone.
    EXPECT_FLOAT_EQ(box.sizeDelta.y, 1) << c.label;
  }
}

}  // namespace
