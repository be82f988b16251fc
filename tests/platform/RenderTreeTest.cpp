/*
 * Builds small canvas hierarchies and checks the flat list that RenderTree::Build makes from them,
 * without a frontend and without stepping a frame. The position in the list is the drawing order,
 * so most tests compare object names in sequence; the others read the alpha, bounds and clip
 * stored in each item. Raycast works on the same list, which ties hit testing to what is drawn.
 * The fixture supplies canvases and images with fixed places, so that the expected numbers can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/render/RenderTree.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;
using Platform::RenderItem;
using Platform::RenderTree;

class RenderWalk : public ::testing::Test {
 protected:
  // The screen settings are static, so they are put back before each test in case an earlier one
  // changed the size.
  RenderWalk() { Platform::Screen::Reset(); }

  GameObject& CanvasObject(const char* name, Platform::RenderMode mode, int order, const char* layer = "Default") {
    GameObject& object = GameObject::Create(name);
    auto& canvas = object.AddComponent<Platform::Canvas>();
    canvas.renderMode = mode;
    canvas.sortingOrder = order;
    canvas.sortingLayerName = layer;
    return object;
  }
  // The zero pairs tie the box to the parent's lower left corner, so the area is an offset from
  // the parent and not a screen position.
  GameObject& ImageAt(const char* name, GameObject& parent, Platform::Rect area = {0, 0, 100, 100}) {
    GameObject& object = GameObject::Create(name, &parent);
    object.AddComponent<Platform::RectTransform>().SetLayout(
        {{0, 0}, {0, 0}, {0, 0}, {area.x, area.y}, {area.width, area.height}});
    object.AddComponent<Platform::Image>();
    return object;
  }
  // Reads each name through the item's graphic, so the components must still be alive when this is
  // called.
  static std::vector<std::string> Names(const std::vector<RenderItem>& items) {
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.graphic->gameObject().name);
    return names;
  }

  Platform::Application app;
};

TEST_F(RenderWalk, DrawsCanvasesInSortOrderAndObjectsDepthFirst) {
  // The lowest sorting order of the four, yet expected last: overlay canvases are drawn after
  // camera canvases whatever their order.
  GameObject& overlay = CanvasObject("Overlay", Platform::RenderMode::ScreenSpaceOverlay, -5);
  // Order 0 is below the 10 and 20 of the next two canvases, but the sorting layer is compared
  // first, so this one is drawn after them.
  GameObject& top = CanvasObject("TopLayer", Platform::RenderMode::ScreenSpaceCamera, 0, "Top");
  GameObject& back = CanvasObject("Back", Platform::RenderMode::ScreenSpaceCamera, 10);
  GameObject& front = CanvasObject("Front", Platform::RenderMode::ScreenSpaceCamera, 20);
  ImageAt("overlay", overlay);
  ImageAt("top", top);
  GameObject& parent = ImageAt("parent", back);
  // A child comes directly after its parent and before the parent's next sibling, so it covers the
  // parent but lies under "sibling".
  ImageAt("child", parent);
  ImageAt("sibling", back);
  ImageAt("front", front);
  EXPECT_EQ(Names(RenderTree::Build()),
            (std::vector<std::string>{"parent", "child", "sibling", "front", "top", "overlay"}));
}

TEST_F(RenderWalk, SkipsWhatIsNotShownAndSortsNestedCanvasesOnTheirOwn) {
  GameObject& root = CanvasObject("Root", Platform::RenderMode::ScreenSpaceOverlay, 0);
  // The first of three ways to be left out: an inactive object, an active object under an inactive
  // parent, and an active object whose Image is disabled.
  ImageAt("hidden", root).SetActive(false);
  GameObject& holder = ImageAt("holder", root);
  holder.SetActive(false);
  ImageAt("under hidden", holder);
  ImageAt("disabled", root).GetComponent<Platform::Image>()->SetEnabled(false);
  GameObject& popup = ImageAt("popup", root);
  auto& nested = popup.AddComponent<Platform::Canvas>();
  // Takes the popup and everything below it out of the root's sequence. With order 50 against the
  // root's 0, both are drawn after "last", although the popup comes earlier in the hierarchy.
  nested.overrideSorting = true;
  nested.sortingOrder = 50;
  ImageAt("in popup", popup);
  GameObject& inline_ = ImageAt("inline", root);
  inline_.AddComponent<Platform::Canvas>();  // nested without its own sorting: part of the root's tree
  ImageAt("last", root);
  EXPECT_EQ(Names(RenderTree::Build()), (std::vector<std::string>{"inline", "last", "popup", "in popup"}));
}

TEST_F(RenderWalk, NestedSortingCanvasDrawsInItsRootsMode) {
  GameObject& overlay = CanvasObject("Overlay", Platform::RenderMode::ScreenSpaceOverlay, 0);
  GameObject& game = CanvasObject("Game", Platform::RenderMode::ScreenSpaceCamera, 0);
  ImageAt("overlay", overlay);
  GameObject& popup = ImageAt("popup", game);
  auto& nested = popup.AddComponent<Platform::Canvas>();  // its own mode is left at overlay
  nested.overrideSorting = true;
  // Even 1000 does not lift the popup over the overlay, because the mode of its root canvas is
  // compared before the sorting order.
  nested.sortingOrder = 1000;
  EXPECT_EQ(Names(RenderTree::Build()), (std::vector<std::string>{"popup", "overlay"}));
}

TEST_F(RenderWalk, AlphaMultipliesAlongGroupsUntilOneIgnoresItsParents) {
  GameObject& root = CanvasObject("Root", Platform::RenderMode::ScreenSpaceOverlay, 0);
  GameObject& outer = ImageAt("outer", root);
  outer.AddComponent<Platform::CanvasGroup>().alpha = 0.5f;
  GameObject& inner = ImageAt("inner", outer);
  inner.AddComponent<Platform::CanvasGroup>().alpha = 0.5f;
  inner.GetComponent<Platform::Image>()->color.a = 0.8f;
  GameObject& lonely = ImageAt("lonely", inner);
  auto& own = lonely.AddComponent<Platform::CanvasGroup>();
  own.alpha = 0.9f;
  // Cuts the chain here: the result is 0.9 and not 0.5 * 0.5 * 0.9 = 0.225.
  own.ignoreParentGroups = true;
  // A disabled group takes no part, so this image gets just the 0.5 of "outer".
  ImageAt("disabled group", outer).AddComponent<Platform::CanvasGroup>().SetEnabled(false);
  const auto items = RenderTree::Build();
  // The items are in depth-first order: outer, inner, lonely, disabled group. The indexes below
  // depend on it.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
  // The two groups multiply to 0.5 * 0.5 = 0.25, and the image's own alpha of 0.8 then brings the
  // final colour to 0.2.
  EXPECT_FLOAT_EQ(items[1].groupAlpha, 0.25f);
  EXPECT_FLOAT_EQ(items[1].color.a, 0.2f);
  EXPECT_FLOAT_EQ(items[2].groupAlpha, 0.9f);
  EXPECT_FLOAT_EQ(items[3].groupAlpha, 0.5f);
  // The separate calculation for one object has to agree with what the tree walk gathered on its
  // way down.
  EXPECT_FLOAT_EQ(Platform::CanvasGroup::EffectiveAlpha(inner), items[1].groupAlpha);
  EXPECT_FLOAT_EQ(Platform::CanvasGroup::EffectiveAlpha(lonely), items[2].groupAlpha);
}

TEST_F(RenderWalk, PlacesBoxesOnScreenAndClipsToMasks) {
  GameObject& root = CanvasObject("Root", Platform::RenderMode::ScreenSpaceOverlay, 0);
  GameObject& viewport = ImageAt("viewport", root, {100, 100, 200, 200});
  viewport.AddComponent<Platform::RectMask2D>();
  GameObject& row = ImageAt("row", viewport, {50, 150, 300, 100});
  row.GetComponent<Platform::RectTransform>()->SetLocalScale({0.5f, 0.5f, 1});
  const auto items = RenderTree::Build();
  ASSERT_EQ(items.size(), 2u);
  // The offset adds to the viewport's corner, 100 + 50 and 100 + 150, and the scale halves the
  // size from 300 by 100 to 150 by 50.
  EXPECT_EQ(items[1].screenBounds, (Platform::Rect{150, 250, 150, 50}));
  ASSERT_TRUE(items[1].clip.has_value());
  // The clip is the viewport's own rectangle, stored beside the bounds.
  EXPECT_EQ(*items[1].clip, (Platform::Rect{100, 100, 200, 200}));
  // This point lies in both boxes and the one drawn later wins. The next point lies in the
  // viewport only, and the last in neither.
  EXPECT_EQ(RenderTree::Raycast(items, {160, 260}), &row);
  EXPECT_EQ(RenderTree::Raycast(items, {120, 120}), &viewport);
  EXPECT_EQ(RenderTree::Raycast(items, {600, 1000}), nullptr);
}

}  // namespace
