#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/Assets.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

namespace {

using Platform::GameObject;

struct Pixel {
  int r, g, b;
};

// Screenshots of the interface drawn by the window frontend on SDL's offscreen driver.
class OffscreenRender : public ::testing::Test {
 protected:
  explicit OffscreenRender(int width = 200, int height = 100) {
    Platform::WindowDef def;
    def.width = width;
    def.height = height;
    def.offscreen = true;
    auto owned = std::make_unique<Platform::WindowFrontend>(def);
    window = owned.get();
    app.SetFrontend(std::move(owned));
    canvas.AddComponent<Platform::Canvas>();
  }
  ~OffscreenRender() override { Platform::Screen::Reset(); }

  GameObject& Box(const char* name, GameObject& parent, Platform::Rect area) {
    GameObject& object = GameObject::Create(name, &parent);
    // With the first three pairs zero, the box is placed from the parent's lower left corner: {10,
    // 10, 30, 30} covers 10 to 40 on both axes.
    object.AddComponent<Platform::RectTransform>().SetLayout(
        {{0, 0}, {0, 0}, {0, 0}, {area.x, area.y}, {area.width, area.height}});
    return object;
  }

  // The pixel at screen point (x, y), y up from the bottom, in the saved screenshot.
  Pixel At(SDL_Surface* shot, int x, int y) {
    // Image rows run from the top down, so y is flipped: in a shot 100 high, y = 20 is row 79.
    const int row = shot->h - 1 - y;
    Uint8 r, g, b, a;
    // The pitch counts bytes and may include padding, so the offset is worked out in bytes before
    // the cast. The 32-bit read relies on the four-byte format that Shot converts to.
    const auto* p = static_cast<Uint8*>(shot->pixels) + row * shot->pitch + x * shot->format->BytesPerPixel;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), shot->format, &r, &g, &b, &a);
    return {r, g, b};
  }

  // Saves, reloads and converts the current picture. The caller owns the returned surface and must
  // free it.
  SDL_Surface* Shot() {
    const auto file = folder.path() / "shot.png";
    window->SaveScreenshot(file);
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    EXPECT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
  }

  PlatformTest::TempFolder folder;
  Platform::Application app;
  Platform::WindowFrontend* window = nullptr;
  // Declared after the application, because members are initialised in order and the object has to
  // be created while the application exists.
  GameObject& canvas = GameObject::Create("Canvas");
};

TEST_F(OffscreenRender, DrawsBoxesSpritesGroupsMasksAndText) {
  Box("Red", canvas, {10, 10, 30, 30}).AddComponent<Platform::Image>().color = {1, 0, 0, 1};

  // An opaque green 4 by 4 image, drawn stretched over a 30 by 30 box, so any point inside the box
  // should be green.
  SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
  const auto png = folder.path() / "green.png";
  ASSERT_EQ(IMG_SavePNG(green, png.string().c_str()), 0);
  SDL_FreeSurface(green);
  GameObject& faded = Box("Faded", canvas, {50, 10, 30, 30});
  // Half of 255 over the black background gives about 128; the check allows 2 either way for
  // rounding.
  faded.AddComponent<Platform::CanvasGroup>().alpha = 0.5f;
  faded.AddComponent<Platform::Image>().sprite =
      std::make_shared<const Platform::Sprite>(Platform::Sprite{"green", png, 4, 4, {}, 100, 0.5f, 0.5f});

  GameObject& mask = Box("Mask", canvas, {100, 10, 20, 20});
  mask.AddComponent<Platform::RectMask2D>();
  // The child reaches from x = 100 to 160 but the mask ends at 120, so the sample at 110 must be
  // blue and the one at 140 must stay black.
  Box("Wide", mask, {0, 0, 60, 20}).AddComponent<Platform::Image>().color = {0, 0, 1, 1};

  GameObject& label = Box("Label", canvas, {10, 50, 180, 40});
  auto& text = label.AddComponent<Platform::Text>();
  text.SetText("Hello");
  text.fontSize = 30;

  SDL_Surface* shot = Shot();
  ASSERT_NE(shot, nullptr);
  const Pixel red = At(shot, 20, 20), outside = At(shot, 5, 5), half = At(shot, 60, 20);
  const Pixel masked = At(shot, 110, 20), clipped = At(shot, 140, 20);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.g + red.b, 0);
  EXPECT_EQ(outside.r + outside.g + outside.b, 0);
  EXPECT_NEAR(half.g, 128, 2);
  EXPECT_EQ(masked.b, 255);
  EXPECT_EQ(clipped.b, 0);
  int lit = 0;
  // Scans the label's 180 by 40 box and counts bright pixels instead of comparing shapes, so the
  // check does not depend on exact glyph outlines.
  for (int x = 10; x < 190; ++x)
    for (int y = 50; y < 90; ++y) lit += At(shot, x, y).r > 128 ? 1 : 0;
  EXPECT_GT(lit, 50);  // the word is drawn inside its box
  SDL_FreeSurface(shot);
}

// The lit columns of a row band, as spans [first, last] of ink.
std::vector<std::pair<int, int>> InkSpans(SDL_Surface* shot, int x0, int x1, int y0, int y1, const Pixel& ink) {
  std::vector<std::pair<int, int>> spans;
  for (int x = x0; x < x1; ++x) {
    bool lit = false;
    for (int y = y0; y < y1 && !lit; ++y) {
      const int row = shot->h - 1 - y;
      Uint8 r, g, b, a;
      const auto* p = static_cast<Uint8*>(shot->pixels) + row * shot->pitch + x * shot->format->BytesPerPixel;
      SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), shot->format, &r, &g, &b, &a);
      lit = std::abs(r - ink.r) + std::abs(g - ink.g) + std::abs(b - ink.b) < 3 * 160 && r + g + b > 3 * 60;
    }
    if (!lit) continue;
    if (!spans.empty() && spans.back().second == x - 1)
      spans.back().second = x;
    else
      spans.push_back({x, x});
  }
  return spans;
}

class WideOffscreenRender : public OffscreenRender {
 protected:
  WideOffscreenRender() : OffscreenRender(1000, 240) {}
};

TEST_F(WideOffscreenRender, ColouredWordsKeepTheSpacingOfTheTextAroundThem) {
  // As the game ships it: a regular and a bold face and no italic one, so italics are slanted by the
  // font library and their last letter's ink reaches past its advance.
  const auto fonts = folder.path() / "fonts";
  std::filesystem::create_directories(fonts);
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf");
  Platform::FontFace::SetDefaultFolder(fonts);
  // Scales at which glyphs hinted at the screen size are several pixels narrower or wider than the
  // layout's widths scaled, in each style a line of the conversation is set in.
  struct Case {
    int fontSize;
    float scale;
    Platform::FontStyle style;
  };
  const Case cases[] = {{28, 4.0f / 3, Platform::FontStyle::Normal}, {28, 0.593f, Platform::FontStyle::Normal},
                        {32, 2.0f / 3, Platform::FontStyle::Normal}, {30, 0.75f, Platform::FontStyle::Normal},
                        {26, 2.0f / 3, Platform::FontStyle::Italic}, {26, 1, Platform::FontStyle::Italic},
                        {28, 0.75f, Platform::FontStyle::Bold}};
  const std::string coloured =
      "The next <color=#FFFFFF>nDartasav-nDa</color> comes in at <color=#FFFFFF>bkindetis</color>.";
  const std::string plain = "The next nDartasav-nDa comes in at bkindetis.";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "font size " << c.fontSize << " at scale " << c.scale << ", style "
                                    << static_cast<int>(c.style));
    GameObject& row = Box("Rows", canvas, {0, 0, 1000, 240});
    const auto label = [&](const char* name, float y, const std::string& markup) {
      GameObject& object = Box(name, row, {10, y, 720, 40});
      object.GetComponent<Platform::RectTransform>()->SetLocalScale({c.scale, c.scale, 1});
      auto& text = object.AddComponent<Platform::Text>();
      text.SetText(markup);
      text.fontSize = c.fontSize;
      text.fontStyle = c.style;
      text.alignment = Platform::TextAnchor::MiddleLeft;
    };
    // Both white on black: the coloured words differ from the plain text only by being runs of their own.
    label("Coloured", 130, coloured);
    label("Plain", 10, plain);
    app.Step();
    SDL_Surface* shot = Shot();
    ASSERT_NE(shot, nullptr);
    const auto colouredSpans = InkSpans(shot, 0, 1000, 125, 240, {255, 255, 255});
    const auto plainSpans = InkSpans(shot, 0, 1000, 0, 125, {255, 255, 255});
    SDL_FreeSurface(shot);
    ASSERT_GE(plainSpans.size(), 15u) << "the words and their letters apart";
    // Every stroke stands where the plain text has it: no space grows after a coloured word, none
    // appears before the full stop, and none is swallowed.
    ASSERT_EQ(colouredSpans.size(), plainSpans.size());
    for (size_t i = 0; i < plainSpans.size(); ++i) {
      EXPECT_NEAR(colouredSpans[i].first, plainSpans[i].first, 1) << "stroke " << i;
      EXPECT_NEAR(colouredSpans[i].second, plainSpans[i].second, 1) << "stroke " << i;
    }
    Platform::Object::Destroy(&row);
    app.Step();
  }
  Platform::FontFace::SetDefaultFolder({});
}

TEST_F(OffscreenRender, AppliesTheScreenSizeAskedFor) {
  Platform::Screen::SetResolution(300, 150, Platform::FullScreenMode::Windowed);
  // The request is followed by one frame before the size is checked, both in Screen and in the
  // saved image.
  app.Step();
  EXPECT_EQ(Platform::Screen::width(), 300);
  SDL_Surface* shot = Shot();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 300);
  EXPECT_EQ(shot->h, 150);
  SDL_FreeSurface(shot);
}

}  // namespace
