/*
 * Exercises how MessagesCreator dresses a message view from a named skin and how it measures one.
 * Tests register skins in the creator's lists, make a view, then call Create and read the sizes,
 * margins and child objects it left behind. Create returns the view's box and writes the margin
 * through its argument, while LightCreate returns only a height and writes the margin without any
 * decoration. Text and picture messages go through overloads of both and share the rules for
 * unknown skins and incomplete views.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DisplayScene.h"
#include "display/MessagesCreator.h"
#include "display/SkinAnimation.h"
#include "platform/Log.h"

namespace DisplayTest {
namespace {

class MessagesCreatorTest : public ::testing::Test {
 protected:
  MessagesCreatorTest() : creator(GameObject::Create("Creator").AddComponent<MessagesCreator>()) {}

  // The reference points into the creator's own list, so fields set through it later are what
  // Create reads. It ends with the next clear(), which is why looping tests add the skin again in
  // each pass.
  Skin& AddSkin(const std::string& name) {
    creator.messageSkins().push_back(Skin{});
    Skin& skin = creator.messageSkins().back();
    skin.name = name;
    return skin;
  }
  static RectTransform& TextBox(GameObject& view) {
    return view.GetComponentInChildren<Platform::Text>(true)->rectTransform();
  }

  // Declared before the creator because members are built in this order, so the application exists
  // when GameObject::Create runs in the constructor's initialiser list.
  Platform::Application app;
  MessagesCreator& creator;
};

TEST_F(MessagesCreatorTest, PaddingsAreHalvedTowardZero) {
  struct Case {
    int left, right, top, bottom;
    float x, y;
  };
  // The text moves by (left - right) / 2 and (top - bottom) / 2 in whole numbers. 10 and 15 give
  // -5 / 2 = -2, where rounding down would give -3; 15 and 10 give 2, so both signs shrink toward
  // zero.
  for (const Case& c : {Case{10, 15, 10, 10, -2, 0}, Case{15, 10, 7, 12, 2, -2}, Case{10, 10, 13, 10, 0, 1}}) {
    creator.messageSkins().clear();
    Skin& skin = AddSkin("S");
    skin.leftPadding = c.left;
    skin.rightPadding = c.right;
    skin.topPadding = c.top;
    skin.bottomPadding = c.bottom;
    GameObject& view = MakeMessageView();
    Margin margin;
    ASSERT_NE(creator.Create(view, "Hello there", "S", 500, margin, false), nullptr);
    EXPECT_EQ(TextBox(view).anchoredPosition(), Vector2(c.x, c.y)) << c.left << "/" << c.right;
  }
}

TEST_F(MessagesCreatorTest, SizesTheBubbleToTheWrappedText) {
  Skin& skin = AddSkin("S");
  skin.widthFactor = 0.5f;
  skin.topMargin = 3;
  skin.bottomMargin = 9;
  skin.horizontalMargin = 16;
  skin.anchor = Anchor::Right;
  GameObject& view = MakeMessageView();
  Margin margin;
  RectTransform* box =
      creator.Create(view, "A message long enough to wrap over several lines of its bubble", "S", 400, margin, false);
  ASSERT_NE(box, nullptr);
  const auto& text = *view.GetComponentInChildren<Platform::Text>(true);
  EXPECT_EQ(margin, (Margin{3, 9, 16}));
  EXPECT_FLOAT_EQ(box->rect().width, 200);
  EXPECT_FLOAT_EQ(TextBox(view).rect().width, 180);
  EXPECT_GT(text.preferredHeight(), static_cast<float>(text.fontSize) * 2) << "the text wraps";
  // Text height depends on the font, so the sizes are checked against the text's own preferred
  // height: the bubble adds 20 to it and the text box 5, which leaves the text box 15 shorter than
  // the bubble.
  EXPECT_FLOAT_EQ(box->rect().height, text.preferredHeight() + 20);
  EXPECT_FLOAT_EQ(TextBox(view).rect().height, text.preferredHeight() + 5);
  EXPECT_EQ(box->pivot(), Vector2(1, 0.5f));
  EXPECT_TRUE(text.resizeTextForBestFit);
  EXPECT_EQ(text.resizeTextMinSize, 10);
  EXPECT_EQ(text.resizeTextMaxSize, 14);
}

TEST_F(MessagesCreatorTest, DecorationMarginOnlyWhenItAffectsTheMarginAndNeverWhenMeasuring) {
  struct Case {
    ExtraAnchor anchor;
    bool affect;
    Margin expected;
  };
  auto tail = std::make_shared<const Platform::Sprite>();
  // The skin's own bottom margin is 10; a 32-pixel decoration raised by 4 adds 28 below, 36 above.
  for (const Case& c :
       {Case{ExtraAnchor::BottomLeft, true, {0, 10 + 28, 0}}, Case{ExtraAnchor::BottomRight, true, {0, 10 + 28, 0}},
        Case{ExtraAnchor::BottomLeft, false, {0, 10, 0}}, Case{ExtraAnchor::TopLeft, true, {36, 10, 0}}}) {
    creator.messageSkins().clear();
    Skin& skin = AddSkin("Tail");
    skin.extra = tail;
    skin.extraAnchor = c.anchor;
    skin.extraSize = {32, 32};
    skin.yPadding = 4;
    skin.affectMargin = c.affect;
    GameObject& view = MakeMessageView();
    Margin margin;
    creator.Create(view, "Hi", "Tail", 500, margin, false);
    EXPECT_EQ(margin, c.expected);
    Margin measured;
    // Measured on a new view with its own margin, so nothing written by Create can slip into the
    // result. 10 is the skin's bottom margin alone, even in the cases where Create reported 38
    // below or 36 above.
    creator.LightCreate(MakeMessageView(), "Hi", "Tail", 500, measured);
    EXPECT_EQ(measured, (Margin{0, 10, 0})) << "the light form never adds the decoration";
  }
}

TEST_F(MessagesCreatorTest, DecorationHangsFromItsCorner) {
  Skin& skin = AddSkin("Tail");
  skin.extra = std::make_shared<const Platform::Sprite>();
  skin.extraAnchor = ExtraAnchor::BottomRight;
  skin.xPadding = 3;
  skin.yPadding = 4;
  skin.zRotation = 90;
  GameObject& view = MakeMessageView();
  Margin margin;
  creator.Create(view, "Hi", "Tail", 500, margin, false);
  RectTransform& extra = Box(*view.FindChild("Extra"));
  // The decoration's top right corner is pinned to the bubble's bottom right one, then shifted by
  // the paddings, so a 32-pixel image raised by 4 reaches 28 below the bubble, the amount the
  // margin test expects.
  EXPECT_EQ(extra.pivot(), Vector2(1, 1));
  EXPECT_EQ(extra.anchorMin(), Vector2(1, 0));
  EXPECT_EQ(extra.anchoredPosition(), Vector2(3, 4));
  EXPECT_EQ(extra.sizeDelta(), Vector2(32, 32));
  EXPECT_FLOAT_EQ(view.FindChild("Extra/Image")->GetComponent<Platform::Image>()->rectTransform().localRotation(), 90);

  // A skin without a decoration sprite still leaves the Extra/Image child in the view, with its
  // image switched off, so a lookup by path keeps working.
  creator.messageSkins().back().extra.reset();
  GameObject& plain = MakeMessageView();
  creator.Create(plain, "Hi", "Tail", 500, margin, false);
  EXPECT_FALSE(plain.FindChild("Extra/Image")->GetComponent<Platform::Image>()->enabled());
}

TEST_F(MessagesCreatorTest, LightCreateMeasuresWhatCreateBuilds) {
  Skin& skin = AddSkin("S");
  skin.size = 18;
  const std::string text = "Measured the same way whether or not the view is built afterwards";
  Margin built, measured;
  const float height = creator.Create(MakeMessageView(), text, "S", 480, built, false)->rect().height;
  EXPECT_FLOAT_EQ(creator.LightCreate(MakeMessageView(), text, "S", 480, measured), height);
  EXPECT_EQ(built, measured);
}

TEST_F(MessagesCreatorTest, PictureTakesTheSkinWidthAndKeepsItsRatio) {
  PictureSkin skin;
  skin.name = "Photo";
  creator.pictureSkins().push_back(skin);
  auto picture = std::make_shared<Platform::Sprite>();
  picture->width = 400;
  picture->height = 300;
  GameObject& view = MakePictureView();
  Margin margin;
  RectTransform* box = creator.Create(view, picture, "Photo", 500, margin, false);
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->rect().width, 400);
  // A width of 400 at the sprite's ratio of 400 to 300 gives 300; LightCreate must reach the same
  // height from the sprite alone, with no view to read.
  EXPECT_FLOAT_EQ(box->rect().height, 300);
  EXPECT_FALSE(view.GetChild(0).GetComponent<Platform::Image>()->enabled()) << "no frame: the picture is the view";
  EXPECT_EQ(margin, (Margin{0, 10, 0}));
  EXPECT_FLOAT_EQ(creator.LightCreate(*picture, "Photo", 500, margin), 300);
}

TEST_F(MessagesCreatorTest, FramedPictureInsetsThePictureByTheBorder) {
  auto frame = std::make_shared<Platform::Sprite>();
  frame->border = {10, 6, 14, 8};
  frame->pixelsPerUnit = 100;
  PictureSkin skin;
  skin.name = "Framed";
  skin.widthFactor = 1;
  skin.image = frame;
  creator.pictureSkins().push_back(skin);
  auto picture = std::make_shared<Platform::Sprite>();
  picture->width = 200;
  picture->height = 100;
  GameObject& view = MakePictureView();
  Margin margin;
  RectTransform* box = creator.Create(view, picture, "Framed", 224, margin, false);
  RectTransform& inner = Box(view.GetChild(0));
  // The borders 10 and 14 come off the 224 offered, leaving 200; the picture's ratio of 2 to 1
  // makes that 100 high, and the borders 6 and 8 bring the box to 114.
  EXPECT_FLOAT_EQ(inner.rect().width, 200);
  EXPECT_FLOAT_EQ(inner.rect().height, 100);
  EXPECT_FLOAT_EQ(box->rect().height, 114);
  // Uneven borders push the picture off centre by half their difference: (10 - 14) / 2 = -2 across
  // and (6 - 8) / 2 = -1 vertically.
  EXPECT_EQ(inner.anchoredPosition(), Vector2(-2, -1));
  // The light form scales the picture to the full 224, so 224 / 2 = 112, two less than the 114
  // that Create builds.
  EXPECT_FLOAT_EQ(creator.LightCreate(*picture, "Framed", 224, margin), 112) << "borders are not counted";
}

TEST_F(MessagesCreatorTest, BadSkinsAndViewsWarnAndLeaveAZeroMargin) {
  Platform::LogCapture log;
  AddSkin("S");
  GameObject& view = MakeMessageView();
  // Starts with non-zero values so that the zero margin below can only come from Create clearing
  // it.
  Margin margin{1, 2, 3};
  EXPECT_EQ(creator.Create(view, "Hi", "Nobody", 500, margin, true), &Box(view));
  EXPECT_EQ(margin, Margin{});
  EXPECT_TRUE(log.Contains("There is no skin named Nobody.", Platform::LogLevel::Warning));
  EXPECT_EQ(creator.LightCreate(view, "Hi", "Nobody", 500, margin), 0);

  GameObject& bare = GameObject::Create("Bare");
  Box(bare);
  creator.Create(bare, "Hi", "S", 500, margin, true);
  EXPECT_TRUE(log.Contains("Image or Text is missing !", Platform::LogLevel::Warning));
  EXPECT_EQ(creator.LightCreate(bare, "Hi", "S", 500, margin), 0);
}

// Text and picture views find their skin and box the same way: an unknown skin leaves the view as it
// is with no margin; a view without a box is refused, with the skin's margin; a box without its image
// is left undressed.
TEST_F(MessagesCreatorTest, BothFormsRefuseAnUnknownSkinAViewWithoutBoxAndAViewWithoutImage) {
  AddSkin("Talk");
  creator.messageSkins().back().topMargin = 4;
  creator.messageSkins().back().bottomMargin = 6;
  creator.messageSkins().back().horizontalMargin = 8;
  PictureSkin photo;
  photo.name = "Photo";
  photo.topMargin = 4;
  photo.bottomMargin = 6;
  photo.horizontalMargin = 8;
  creator.pictureSkins().push_back(photo);
  auto picture = std::make_shared<Platform::Sprite>();
  picture->width = picture->height = 10;
  const auto text = [&](GameObject& view, const std::string& skin, Margin& margin) {
    return creator.Create(view, "Hi", skin, 500, margin, true);
  };
  const auto image = [&](GameObject& view, const std::string& skin, Margin& margin) {
    return creator.Create(view, picture, skin, 500, margin, true);
  };
  struct Case {
    const char* name;
    std::function<RectTransform*(GameObject&, const std::string&, Margin&)> create;
    // A factory and not a view, so each case makes its own object just before use and no earlier
    // case has touched it.
    std::function<GameObject&()> view;
    std::string skin;
    bool boxReturned;
    Margin margin;
    std::string warning;
  };
  const Margin skinMargin{4, 6, 8};
  const auto noBox = []() -> GameObject& { return GameObject::Create("NoBox"); };
  const auto bare = []() -> GameObject& {
    GameObject& view = GameObject::Create("Bare");
    Box(view);
    return view;
  };
  for (const Case& c : {
           Case{"text, unknown skin", text, []() -> GameObject& { return MakeMessageView(); }, "Nobody", true, Margin{},
                "There is no skin named Nobody."},
           Case{"picture, unknown skin", image, []() -> GameObject& { return MakePictureView(); }, "Nobody", true,
                Margin{}, "There is no skin named Nobody."},
           Case{"text, no box", text, noBox, "Talk", false, skinMargin, "NoBox has no RectTransform"},
           Case{"picture, no box", image, noBox, "Photo", false, skinMargin, "NoBox has no RectTransform"},
           Case{"text, no bubble", text, bare, "Talk", true, skinMargin, "Image or Text is missing !"},
           Case{"picture, no image", image, bare, "Photo", true, skinMargin, "Image is missing !"},
       }) {
    SCOPED_TRACE(c.name);
    // A new capture for each case keeps a warning logged by an earlier one from satisfying the
    // check, since several cases expect the same text.
    Platform::LogCapture log;
    GameObject& view = c.view();
    Margin margin{1, 2, 3};
    RectTransform* box = c.create(view, c.skin, margin);
    EXPECT_EQ(box, c.boxReturned ? view.GetComponent<RectTransform>() : nullptr);
    EXPECT_EQ(margin, c.margin);
    EXPECT_TRUE(log.Contains(c.warning, Platform::LogLevel::Warning));
    EXPECT_TRUE(view.GetComponents<SkinAnimation>().empty()) << "nothing of the skin reaches the view";
  }
}

TEST_F(MessagesCreatorTest, EntryAnimationsOnlyForNewMessagesAndUnknownKindsAreSkipped) {
  Skin& skin = AddSkin("Animated");
  auto fade = std::make_shared<SkAnimation::FloatData>();
  // Three entries, one usable: Fade has data, Wobble names no known kind, and Scale comes with a
  // null pointer. The single component counted below shows that the other two add nothing.
  skin.animations = {{"Fade", fade}, {"Wobble", fade}, {"Scale", nullptr}};
  Margin margin;
  GameObject& fresh = MakeMessageView();
  creator.Create(fresh, "Hi", "Animated", 500, margin, true);
  EXPECT_EQ(fresh.GetComponents<SkinAnimation>().size(), 1u);
  EXPECT_NE(fresh.GetComponent<SkAnimation::Fade>(), nullptr);
  GameObject& rebuilt = MakeMessageView();
  // The last argument marks a new message; with false the view is rebuilt for one already shown,
  // so the same skin adds no animation.
  creator.Create(rebuilt, "Hi", "Animated", 500, margin, false);
  EXPECT_TRUE(rebuilt.GetComponents<SkinAnimation>().empty());
}

}  // namespace
}  // namespace DisplayTest
