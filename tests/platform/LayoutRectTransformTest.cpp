/*
 * Checks where boxes end up on screen once they hang in a tree of real objects under a canvas. The
 * fixture fixes the screen at 720 by 1280 pixels, and Box adds children with a given layout. Each
 * test then changes scale, rotation, parent or sibling order and reads back the screen rectangle
 * or pivot. No test steps the application, so results have to be right as soon as a value is set.
 * Screen coordinates start at the bottom left, with y pointing up.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/CanvasScaler.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"

namespace {

using Platform::GameObject;
using Platform::Rect;
using Platform::RectTransform;
using Platform::Screen;
using Platform::Vector2;
using Platform::Vector3;

// Uses a tolerance of a thousandth of a pixel, since scales and rotations along the parents add
// rounding errors.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& label) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << label;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << label;
  EXPECT_NEAR(actual.width, expected.width, 1e-3) << label;
  EXPECT_NEAR(actual.height, expected.height, 1e-3) << label;
}

// An overlay canvas over a 720 × 1280 screen.
class LayoutTree : public ::testing::Test {
 protected:
  LayoutTree() {
    // Screen settings are static, so they are reset before and after each test to keep one test's
    // resolution out of the next.
    Screen::Reset();
    Screen::SetResolution(720, 1280, Platform::FullScreenMode::Windowed);
    canvasObject.AddComponent<Platform::Canvas>();
  }
  ~LayoutTree() override { Screen::Reset(); }

  RectTransform& Box(const char* name, RectTransform& parent, Platform::RectLayout layout) {
    auto& box = GameObject::Create(name, &parent.gameObject()).AddComponent<RectTransform>();
    box.SetLayout(layout);
    return box;
  }
  // Adding the Canvas also gives its object a RectTransform; this dereference relies on that.
  RectTransform& canvas() { return *canvasObject.GetComponent<RectTransform>(); }

  // Declared before canvasObject, which can only be created while an application exists.
  Platform::Application app;
  GameObject& canvasObject = GameObject::Create("Canvas");
};

TEST_F(LayoutTree, RootCanvasCoversTheScreen) {
  ExpectRect(canvas().ScreenRect(), {0, 0, 720, 1280}, "canvas");
  auto& full = Box("Full", canvas(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  ExpectRect(full.ScreenRect(), {0, 0, 720, 1280}, "stretched child");
}

TEST_F(LayoutTree, ScalerLaysOutInReferencePixels) {
  auto& scaler = canvasObject.AddComponent<Platform::CanvasScaler>();
  scaler.uiScaleMode = Platform::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {360, 640};
  scaler.Apply();
  // The screen is twice the reference size on both axes, 720 / 360 = 1280 / 640 = 2, so the canvas
  // measures 360 units across while still filling 720 pixels.
  EXPECT_FLOAT_EQ(canvas().rect().width, 360);
  auto& box = Box("Box", canvas(), {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}});
  ExpectRect(box.ScreenRect(), {20, 40, 200, 100}, "box at scale factor 2");
}

struct ScaledCase {
  const char* label;
  Vector3 scale;
  float rotation;
  Rect expected;
};

TEST_F(LayoutTree, ScreenRectOfAScaledBoxGrowsAroundItsPivot) {
  // The pivot sits at the screen's centre, (360, 640), and stays there in every case. Doubling
  // gives 200 by 100 pixels starting at (260, 590). Mirroring still yields a positive width, and a
  // quarter turn swaps the sides to 50 by 100.
  const ScaledCase cases[] = {
      {"unscaled", {1, 1, 1}, 0, {310, 615, 100, 50}},      {"doubled", {2, 2, 1}, 0, {260, 590, 200, 100}},
      {"flattened", {1, 0, 1}, 0, {310, 640, 100, 0}},      {"mirrored", {-1, 1, 1}, 0, {310, 615, 100, 50}},
      {"quarter turn", {1, 1, 1}, 90, {335, 590, 50, 100}},
  };
  for (const auto& c : cases) {
    auto& box = Box(c.label, canvas(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}});
    box.SetLocalScale(c.scale);
    box.SetLocalRotation(c.rotation);
    ExpectRect(box.ScreenRect(), c.expected, c.label);
  }
}

TEST_F(LayoutTree, LossyScaleMultipliesAlongTheParents) {
  auto& outer = Box("Outer", canvas(), {});
  outer.SetLocalScale({2, 3, 1});
  auto& inner = Box("Inner", outer, {});
  inner.SetLocalScale({0.5f, 2, 1});
  // The scales multiply per axis: 2 * 0.5 = 1 and 3 * 2 = 6. The canvas itself contributes a
  // factor of 1.
  EXPECT_NEAR(inner.lossyScale().x, 1, 1e-6);
  EXPECT_NEAR(inner.lossyScale().y, 6, 1e-6);
}

// The box described by moved is first laid out under from and then handed to to. Only the two
// parents carry a scale, and only the second a rotation.
struct ReparentCase {
  const char* label;
  Platform::RectLayout from, to, moved;
  Vector3 fromScale, toScale;
  float toRotation;
};

TEST_F(LayoutTree, ReparentingKeepsThePlaceOnScreen) {
  const ReparentCase cases[] = {
      {"plain move",
       {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {300, 300}},
       {{1, 1}, {1, 1}, {1, 1}, {-40, -60}, {200, 100}},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {80, 40}},
       {1, 1, 1},
       {1, 1, 1},
       0},
      {"into a scaled parent",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}},
       {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 100}},
       {{0, 1}, {0, 1}, {0, 1}, {15, -25}, {60, 30}},
       {1, 1, 1},
       {0.5f, 0.5f, 1},
       0},
      {"out of a scaled parent, stretched anchors",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100}},
       {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {500, 200}},
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-20, 80}},
       {2, 2, 1},
       {1, 1, 1},
       0},
      {"into a turned parent",
       {{0, 0}, {0, 0}, {0, 0}, {50, 50}, {200, 200}},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {-5, 0}, {40, 20}},
       {1, 1, 1},
       {1, 1, 1},
       90},
  };
  for (const auto& c : cases) {
    auto& from = Box("From", canvas(), c.from);
    from.SetLocalScale(c.fromScale);
    auto& to = Box("To", canvas(), c.to);
    to.SetLocalScale(c.toScale);
    to.SetLocalRotation(c.toRotation);
    auto& moved = Box("Moved", from, c.moved);
    // Taken before the move as the reference. In the plain case the pivot is at (100 + 150 + 10,
    // 50 + 150 + 10) = (260, 210), so the 80 by 40 box covers (220, 190) to (300, 230).
    const Rect before = moved.ScreenRect();
    const Vector2 pivotBefore = moved.position();
    moved.SetParent(&to);
    EXPECT_EQ(moved.gameObject().parent(), &to.gameObject()) << c.label;
    ExpectRect(moved.ScreenRect(), before, c.label);
    // The rectangle alone is not enough, because a mirrored box can cover the same area with its
    // pivot elsewhere.
    EXPECT_NEAR(moved.position().x, pivotBefore.x, 1e-3) << c.label;
    EXPECT_NEAR(moved.position().y, pivotBefore.y, 1e-3) << c.label;
  }
}

TEST_F(LayoutTree, ReparentingWithoutKeepingUsesTheAuthoredValues) {
  auto& from = Box("From", canvas(), {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300}});
  auto& to = Box("To", canvas(), {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 300}});
  auto& moved = Box("Moved", from, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}});
  moved.SetParent(&to, false);
  EXPECT_EQ(moved.anchoredPosition(), (Vector2{10, 10}));
  // The new parent's lower left corner is at (420, 980), and the unchanged position of (10, 10)
  // puts the box at (430, 990).
  ExpectRect(moved.ScreenRect(), {720 - 300 + 10, 1280 - 300 + 10, 20, 20}, "authored under the new parent");
}

// A box hanging from its top edge (the pivot), as message chunks are placed: how far its top is
// below the screen's bottom edge is its pivot's screen y.
TEST_F(LayoutTree, TopEdgeBelowTheScreenIsReadFromThePivot) {
  struct Case {
    float topBelowBottom;
    bool withinMargin;  // within the 20 px that still count as on screen
  };
  const Case cases[] = {{19, true}, {20, true}, {21, false}};
  for (const auto& c : cases) {
    // The anchor is the canvas top at y = 1280, so the position cancels that height and leaves the
    // pivot at -topBelowBottom.
    auto& chunk = Box("Chunk", canvas(), {{0, 1}, {1, 1}, {0.5f, 1}, {0, -1280 - c.topBelowBottom}, {0, 300}});
    const Vector2 top = chunk.position();
    const Vector2 size = Vector2::Scale(chunk.rect().size(), chunk.lossyScale());
    EXPECT_NEAR(top.y, -c.topBelowBottom, 1e-3);
    EXPECT_NEAR(size.y, 300, 1e-3);
    // The comparison is strict, so exactly 20 px below still counts as within the margin and 21 px
    // does not.
    EXPECT_EQ(!(top.y < -20), c.withinMargin) << c.topBelowBottom;
  }
}

TEST_F(LayoutTree, SiblingOrderCanBeReadAndChanged) {
  auto& a = Box("A", canvas(), {});
  auto& b = Box("B", canvas(), {});
  auto& c = Box("C", canvas(), {});
  auto order = [&] {
    std::string names;
    for (size_t i = 0; i < canvasObject.childCount(); ++i) names += canvasObject.GetChild(i).name;
    return names;
  };
  EXPECT_EQ(b.GetSiblingIndex(), 1u);
  a.SetSiblingIndex(2);  // as a crossfade puts its incoming layer just above the old one
  EXPECT_EQ(order(), "BCA");
  // The index is the place after the move. B is at 0 in BCA, so A goes to 1 and the order becomes
  // BAC.
  a.SetSiblingIndex(b.GetSiblingIndex() + 1);
  EXPECT_EQ(order(), "BAC");
  c.SetAsFirstSibling();
  EXPECT_EQ(order(), "CBA");
  c.SetAsLastSibling();
  EXPECT_EQ(order(), "BAC");
  // An index past the end is limited to the last place, so BAC becomes ACB.
  b.SetSiblingIndex(99);
  EXPECT_EQ(order(), "ACB");
  EXPECT_EQ(c.GetSiblingIndex(), 1u);
}

}  // namespace
