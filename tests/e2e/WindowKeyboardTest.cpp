// The shipped game scene in the window backend (SDL's offscreen driver), answered from the keyboard
// alone: SDL key and text events pushed as a keyboard sends them pick the offered lines.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/TerminalText.h"
#include "display/EndScreen.h"
#include "display/FBExtension.h"
#include "display/GameMenu.h"
#include "e2e/Picture.h"
#include "e2e/Run.h"
#include "e2e/SdlInput.h"
#include "e2e/WindowGame.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/input/Input.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenery/map/Map.h"
#include "scenery/map/MapWindow.h"

namespace {

using Quillmark::App::GameSession;

using E2e::PushKey;
using E2e::PushText;

// The message a line becomes when it is said (a button may show a shorter text).
std::string LineText(const Quillmark::IChoiceButtons::ShownLine& shown) {
  const auto* line = dynamic_cast<const Quillmark::CustomPunchline*>(shown.line);
  return line ? line->GetTextData().text : shown.text;
}

class WindowKeyboard : public ::testing::Test {
 protected:
  void SetUp() override { Platform::DataFolders::SetPersistentPath(folder / "data"); }
  void TearDown() override { Platform::DataFolders::SetPersistentPath({}); }

  // Taps through the game until lines are offered and the click guard is over; false if none come.
  static bool ToTheNextOffer(Platform::Application& app, GameSession& session) {
    for (int frame = 0; frame < 60 * 120; ++frame) {
      if (session.waitingForTap()) session.Tap();
      if (!session.offer().empty()) {
        app.Step(30);
        return true;
      }
      app.Step();
    }
    return false;
  }

  E2e::ScratchFolder folder;
};

TEST_F(WindowKeyboard, NumbersAndArrowsWithEnterPickTheOfferedLines) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Platform::Application app;
  GameSession& session = E2e::OpenDemoInWindow(app);
  std::string said;
  session.EventExecuted.Add([&said](const Quillmark::QueueObject& evt) {
    if (Quillmark::EventNameOf(evt.hash) != Quillmark::EventName::AddPlayerMessage) return;
    if (const auto* message = evt.parameters[0].Get<Quillmark::MessageData>()) said = message->data.text;
  });

  // The number of a line says it.
  ASSERT_TRUE(ToTheNextOffer(app, session));
  ASSERT_GE(session.offer().size(), 2u);
  const std::string second = LineText(session.offer()[1]);
  PushText("2");
  for (int frame = 0; frame < 120 && said.empty(); ++frame) app.Step();
  EXPECT_EQ(Quillmark::App::StripMarkup(said), Quillmark::App::StripMarkup(second));

  // The first Down highlights the first line; Down, Down, Up, Down stands on the second; Enter says it. A number past
  // the offer does nothing.
  said.clear();
  ASSERT_TRUE(ToTheNextOffer(app, session));
  ASSERT_GE(session.offer().size(), 2u);
  const std::string highlighted = LineText(session.offer()[1]);
  PushText("9");
  app.Step(5);
  EXPECT_TRUE(said.empty()) << said;
  PushKey(SDLK_DOWN);
  app.Step(2);
  PushKey(SDLK_DOWN);
  app.Step(2);
  PushKey(SDLK_UP);
  app.Step(2);
  PushKey(SDLK_DOWN);
  app.Step(2);
  EXPECT_TRUE(said.empty()) << "arrows only highlight";
  PushKey(SDLK_RETURN);
  for (int frame = 0; frame < 120 && said.empty(); ++frame) app.Step();
  EXPECT_EQ(Quillmark::App::StripMarkup(said), Quillmark::App::StripMarkup(highlighted));
}

// Escape opens the in-game menu over the game: while it is open the game's keys do nothing;
// Escape closes it; Main menu leaves the game once its turn is saved.
TEST_F(WindowKeyboard, EscapeOpensTheInGameMenuWhichHoldsTheGameUntilItCloses) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Platform::Application app;
  Platform::WindowFrontend* frontend = nullptr;
  GameSession& session = E2e::OpenDemoInWindow(app, &frontend);
  Platform::WindowFrontend& drawn = *frontend;
  std::optional<GameSession::WayOn> left;
  session.WayChosen.Add([&left](GameSession::WayOn way) { left = way; });
  ASSERT_TRUE(ToTheNextOffer(app, session));
  auto* menu = Platform::FindObjectOfType<Quillmark::GameMenu>(true);
  ASSERT_NE(menu, nullptr);

  PushKey(SDLK_ESCAPE);
  app.Step(2);
  ASSERT_TRUE(menu->isOpen());
  drawn.SaveScreenshot(folder / "menu.png");
  const E2e::Picture picture(folder / "menu.png");
  EXPECT_GT(picture.Count(80, 380, 640, 760, E2e::Light), 400) << "the menu's words over the game";
  const size_t offered = session.offer().size();
  PushText("1");
  app.Step(5);
  EXPECT_EQ(session.offer().size(), offered) << "a number typed into the menu says no line";
  PushKey(SDLK_ESCAPE);
  app.Step(2);
  EXPECT_FALSE(menu->isOpen());

  PushKey(SDLK_ESCAPE);
  app.Step(2);
  ASSERT_TRUE(menu->isOpen());
  menu->mainMenu->onClick.Invoke();
  app.Step(2);
  EXPECT_FALSE(menu->isOpen());
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(*left, GameSession::WayOn::MainMenu);
}

// The expand control on a button with a short text says what a click does: "+" unfolds the whole
// line, "−" folds it back.
TEST_F(WindowKeyboard, TheExpandControlShowsWhatAClickDoes) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Platform::Application app;
  GameSession& session = E2e::OpenDemoInWindow(app);
  ASSERT_TRUE(ToTheNextOffer(app, session));
  Quillmark::FictionButtonExtensions::FBFullTextExtension* expand = nullptr;
  for (auto* extension : Platform::FindObjectsOfType<Quillmark::FictionButtonExtensions::FBFullTextExtension>())
    if (extension->gameObject().activeInHierarchy()) expand = extension;
  ASSERT_NE(expand, nullptr) << "a line with a short button text is offered";
  const auto* label = expand->GetComponentInChildren<Platform::Text>(true);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "+");
  expand->OnClick();
  EXPECT_EQ(label->text(), "\u2212");
  expand->OnClick();
  EXPECT_EQ(label->text(), "+");
}

// The end screen reads "The end" in the chosen language, and offers its two ways on.
TEST_F(WindowKeyboard, TheEndScreenSaysTheEndAndOffersTwoWaysOn) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const auto& [language, title] : {std::pair{"English", "The end"}, std::pair{"French", "Fin"}}) {
    SCOPED_TRACE(language);
    Platform::Application app;
    Quillmark::App::CommandLine options;
    options.command = Quillmark::App::Command::Play;
    options.resources = QM_RESOURCES;
    options.lang = language;
    Quillmark::App::RegisterComponents();
    Quillmark::App::PrepareServices(options);
    Quillmark::App::OpenGameScene(options);
    app.Step(3);
    auto* end = Platform::FindObjectOfType<Quillmark::EndScreen>(true);
    ASSERT_NE(end, nullptr);
    ASSERT_NE(end->screen.Get(), nullptr);
    end->screen->SetActive(true);
    app.Step(2);
    std::vector<std::string> texts;
    for (const Platform::Text* text : end->screen->GetComponentsInChildren<Platform::Text>(true))
      texts.push_back(text->text());
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], title);
    EXPECT_FALSE(texts[1].empty());
    EXPECT_FALSE(texts[2].empty());
  }
}

// The story's map is found behind the map button of the top bar: a click opens it over the
// conversation, larger, and holds the game's keys; Escape closes it without opening the in-game
// menu, and so does a click anywhere, which says no line.
TEST_F(WindowKeyboard, TheMapButtonOpensTheMapOverTheConversation) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Platform::Application app;
  Platform::WindowFrontend* frontend = nullptr;
  GameSession& session = E2e::OpenDemoInWindow(app, &frontend);
  Platform::WindowFrontend& drawn = *frontend;
  ASSERT_TRUE(ToTheNextOffer(app, session));
  auto* map = Platform::FindObjectOfType<Quillmark::Map::MapWindow>(true);
  auto* menu = Platform::FindObjectOfType<Quillmark::GameMenu>(true);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(map->map->active()) << "the story has opened the map by its first offer";
  ASSERT_TRUE(map->openButton->gameObject().activeInHierarchy());
  const auto cursor = [](E2e::Pixel p) { return E2e::Near(p, {0xff, 0x5a, 0x4a}, 20); };

  drawn.SaveScreenshot(folder / "closed.png");
  const E2e::Picture closed(folder / "closed.png");
  EXPECT_LT(closed.Count(0, 100, closed.width(), closed.height(), cursor), 20) << "no map under the bubbles";

  Platform::Input::InjectTap(*map->openButton->gameObject().GetComponent<Platform::RectTransform>());
  for (int frame = 0; frame < 60 && !map->isOpen(); ++frame) app.Step();
  ASSERT_TRUE(map->isOpen());
  app.Step(40);  // the map's own fade-in, if it is still playing
  drawn.SaveScreenshot(folder / "open.png");
  const E2e::Picture open(folder / "open.png");
  const int w = open.width(), h = open.height();
  EXPECT_GT(open.Count(w / 2 - 320, h / 2 - 350, w / 2 + 320, h / 2 + 300, cursor), 400)
      << "the player's cursor on the map, drawn twice as large over the conversation";
  EXPECT_GT(open.Count(w / 2 - 320, h / 2 - 420, w / 2 + 320, h / 2 - 330, E2e::Light), 100) << "the map's title";
  const size_t offered = session.offer().size();
  PushText("1");
  app.Step(5);
  EXPECT_EQ(session.offer().size(), offered) << "a number typed over the map says no line";

  PushKey(SDLK_ESCAPE);
  app.Step(2);
  EXPECT_FALSE(map->isOpen());
  EXPECT_FALSE(menu->isOpen()) << "the Escape that closes the map leaves the menu closed";

  Platform::Input::InjectTap(*map->openButton->gameObject().GetComponent<Platform::RectTransform>());
  for (int frame = 0; frame < 60 && !map->isOpen(); ++frame) app.Step();
  ASSERT_TRUE(map->isOpen());
  Platform::Input::InjectTap(Platform::Vector2{static_cast<float>(w) / 2, 40});
  for (int frame = 0; frame < 60 && map->isOpen(); ++frame) app.Step();
  EXPECT_FALSE(map->isOpen());
  EXPECT_EQ(session.offer().size(), offered) << "the click that closes the map says no line";
}

}  // namespace
