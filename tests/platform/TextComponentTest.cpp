/*
 * Checks text measuring and best-fit drawing on a real scene object with a font read from disk.
 * The fixture gives one object a box and a text component; the tests change the text or the box
 * and read the sizes back. Expected heights are multiples of the font's own line skip, so no pixel
 * count is fixed here.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Assets.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Text.h"

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextComponent : public ::testing::Test {
 protected:
  TextComponent() {
    text.font = std::make_shared<const Platform::Font>(Platform::Font{"DejaVuSans", kFontPath});
    text.fontSize = 20;
  }
  float LineSkip() const {
    return static_cast<float>(Platform::FontFace::Get(*text.font)->LineSkip(20, Platform::FontStyle::Normal));
  }

  Platform::Application app;
  Platform::GameObject& object = Platform::GameObject::Create("Label");
  Platform::RectTransform& box = object.AddComponent<Platform::RectTransform>();
  Platform::Text& text = object.AddComponent<Platform::Text>();
};

TEST_F(TextComponent, PreferredHeightFollowsTheBoxWidth) {
  text.SetText("Where are you now");
  // One unit of slack keeps the text on one line; one unit less than the preferred width forces a
  // single break.
  box.SetWidth(text.preferredWidth() + 1);
  EXPECT_FLOAT_EQ(text.preferredHeight(), LineSkip());
  box.SetWidth(text.preferredWidth() - 1);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 2 * LineSkip());
}

TEST_F(TextComponent, DrawnLayoutShrinksToItsBoxWithBestFit) {
  text.SetText("A longer line of text in a small bubble");
  text.resizeTextForBestFit = true;
  text.resizeTextMinSize = 16;
  text.resizeTextMaxSize = 20;
  // At size 20 the text needs two lines at 70% of its width, but the box is only 1.5 lines high,
  // so best fit has to go below 20.
  box.SetSizeDelta({text.preferredWidth() * 0.7f, LineSkip() * 1.5f});
  const auto& drawn = text.Generate();
  EXPECT_LT(drawn.fontSize, 20);
  EXPECT_GE(drawn.fontSize, 16);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 2 * LineSkip());  // measured at the authored size
  // An unchanged text gives back the same layout object; the new text below must produce a fresh
  // one.
  const auto* cached = &text.Generate();
  EXPECT_EQ(cached, &drawn);
  text.SetText("Short");
  EXPECT_EQ(text.Generate().fontSize, 20);
}

TEST_F(TextComponent, AnUnreadableFontFallsBackToTheDefaultAndSaysWhy) {
  Platform::LogCapture log;
  text.font = std::make_shared<const Platform::Font>(Platform::Font{"Gone", "/nonexistent/Gone.ttf"});
  text.SetText("still measured");
  EXPECT_GT(text.preferredWidth(), 0);
  EXPECT_TRUE(log.Contains("/nonexistent/Gone.ttf", Platform::LogLevel::Error));
}

}  // namespace
