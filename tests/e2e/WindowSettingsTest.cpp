// The Settings screens in the window backend (SDL's offscreen driver, clicked with SDL mouse events
// as a mouse sends them): the window-mode toggle changes the mode, keeps it for the next start and
// leaves the player on the Settings screen, each way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "SdlInput.h"
#include "WindowGame.h"
#include "app/CommandLine.h"
#include "app/GameStart.h"
#include "app/MenuStart.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "toolkit/settings/SettingActions.h"

namespace {

using Platform::GameObject;

class WindowSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    data = std::filesystem::temp_directory_path() / ("qm-window-settings-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::DataFolders::SetPersistentPath(data);
  }
  void TearDown() override {
    Platform::DataFolders::SetPersistentPath({});
    Platform::Screen::Reset();
    std::filesystem::remove_all(data);
  }

  // The start menu as `quillmark --ui window` opens it.
  void OpenMenus(Platform::Application& app) {
    const auto parsed =
        Quillmark::App::ParseCommandLine({"--ui", "window", "--resources", QM_RESOURCES, "--data-dir", data.string()});
    ASSERT_EQ(parsed.error, "");
    Quillmark::App::RegisterComponents();
    Quillmark::App::PrepareServices(parsed.options);
    Platform::WindowDef window;
    window.offscreen = true;
    auto frontend = std::make_unique<Platform::WindowFrontend>(window);
    drawn = frontend.get();
    app.SetFrontend(std::move(frontend));
    Quillmark::App::OpenStartScene(parsed.options);
    ASSERT_TRUE(StepUntil(app, [] { return Shown("Menu/Main/Settings"); })) << "the start menu opens";
  }

  static bool Shown(const char* path) {
    const GameObject* object = GameObject::Find(path);
    return object && object->activeInHierarchy();
  }

  static bool StepUntil(Platform::Application& app, const std::function<bool()>& done) {
    for (int frame = 0; frame < 600; ++frame) {
      if (done()) return true;
      app.Step();
    }
    return done();
  }

  // A left click in the middle of the object, where the window shows it (the screen rises from the
  // bottom of the frame the game is drawn in).
  void Click(Platform::Application& app, const char* path) {
    const GameObject* object = GameObject::Find(path);
    ASSERT_NE(object, nullptr) << path;
    const Platform::Rect box = object->GetComponent<Platform::RectTransform>()->ScreenRect();
    const Platform::PixelRect frame = drawn->frame();
    const int x = frame.x + static_cast<int>(box.x + box.width / 2);
    const int y = frame.y + frame.h - static_cast<int>(box.y + box.height / 2);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = x;
      event.button.y = y;
      SDL_PushEvent(&event);
      app.Step();
    }
  }

  // On the open Settings screen `settings`, the toggle goes to full screen and back: each click
  // changes the mode and keeps it, and the screen stays, `left` (the screen it came from) closed.
  void ToggleBothWays(Platform::Application& app, const std::string& settings, const std::string& left) {
    const std::string windowed = settings + "/Windowed";
    ASSERT_TRUE(StepUntil(app, [&] { return Shown(windowed.c_str()); })) << "Settings opens";
    const auto toggleOn = [&] { return GameObject::Find(windowed)->GetComponent<Platform::Toggle>()->isOn(); };
    ASSERT_TRUE(toggleOn()) << "the window starts windowed";
    struct Step {
      bool fullScreen;
      const char* what;
    };
    for (const Step& step : {Step{true, "to full screen"}, Step{false, "back to a window"}}) {
      SCOPED_TRACE(step.what);
      Click(app, windowed.c_str());
      app.Step(3);
      EXPECT_EQ(Platform::Screen::fullScreenMode() == Platform::FullScreenMode::FullScreenWindow, step.fullScreen);
      EXPECT_EQ(Quillmark::WindowedSetting::SavedFullScreen(), step.fullScreen) << "kept for the next start";
      ASSERT_TRUE(Shown(windowed.c_str())) << "still on the Settings screen";
      EXPECT_FALSE(Shown(left.c_str())) << "the screen it came from stays closed";
      EXPECT_EQ(toggleOn(), !step.fullScreen);
      EXPECT_EQ(Shown((windowed + "/Mark").c_str()), !step.fullScreen) << "the mark shows the toggle's state";
      EXPECT_TRUE(Shown((windowed + "/Box").c_str())) << "on or off, the toggle reads as a control";
    }
  }

  std::filesystem::path data;
  Platform::WindowFrontend* drawn = nullptr;
};

TEST_F(WindowSettings, TheWindowModeToggleChangesTheModeAndStaysOnSettings) {
  Platform::Application app;
  OpenMenus(app);
  Click(app, "Menu/Main/Settings");
  ToggleBothWays(app, "Menu/Settings", "Menu/Main");
}

// In a game, the same toggle in the game menu's Settings leaves the game where it was.
TEST_F(WindowSettings, TheGameMenuOffersTheWindowModeAndKeepsTheGame) {
  Platform::Application app;
  E2e::OpenDemoInWindow(app, &drawn);
  ASSERT_TRUE(StepUntil(app, [] { return Shown("Game/Game Menu/Menu Button"); })) << "the game opens";
  E2e::PushKey(SDLK_ESCAPE);
  ASSERT_TRUE(StepUntil(app, [] { return Shown("Game/Game Menu/Panel/Main/Settings"); })) << "the game menu opens";
  Click(app, "Game/Game Menu/Panel/Main/Settings");
  ToggleBothWays(app, "Game/Game Menu/Panel/Settings", "Game/Game Menu/Panel/Main");
}

}  // namespace
