// Reading the conversation back in the shipped game scene, in the window backend (SDL's offscreen
// driver): a wheel notch glides a line's height, the scrollbar and "jump to latest" show while the
// player reads the history, and a click there is for reading, not for the story.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "display/ReadingBack.h"
#include "e2e/Run.h"
#include "e2e/WindowGame.h"
#include "flow/queue/Queue.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"

namespace {

using Quillmark::App::GameSession;

// One running game goes through the stages in order, and each stage leans on values kept from
// earlier ones: `before` and `moved` for the view, `taps` for the story.
TEST(ReadingBack, AWheelNotchGlidesALineAndAClickWhileReadingIsForReading) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  E2e::ScratchFolder folder;
  Platform::DataFolders::SetPersistentPath(folder / "data");
  {
    // The inner scope destroys the application before the process-wide data path is reset and the
    // scratch folder goes.
    Platform::Application app;
    GameSession& session = E2e::OpenDemoInWindow(app);
    // Three turns in: the conversation is taller than the screen.
    int offers = 0;
    // Offers 1 and 2 are answered at once; the third makes `++offers < 3` false, so it stays open
    // for the `Choose(0)` below. The 18000-step bound turns a stalled story into a failed
    // assertion instead of a hang.
    for (int frame = 0; frame < 60 * 300 && offers < 3; ++frame) {
      if (session.waitingForTap()) session.Tap();
      if (!session.offer().empty() && ++offers < 3) session.Choose(0);
      app.Step();
    }
    ASSERT_EQ(offers, 3);
    // On to the next wait for a tap.
    ASSERT_TRUE(session.Choose(0));
    for (int frame = 0; frame < 60 * 30 && !session.waitingForTap(); ++frame) app.Step();
    ASSERT_TRUE(session.waitingForTap());
    app.Step(60);

    auto* reading = Platform::FindObjectOfType<Quillmark::ReadingBack>();
    ASSERT_NE(reading, nullptr);
    Platform::ScrollRect& scroll = *reading->scroll;
    Platform::RectTransform& content = *scroll.content;
    EXPECT_FALSE(reading->readingHistory());
    EXPECT_FALSE(reading->latest->gameObject().activeSelf());
    // The baseline for every later distance: scrolling back lowers y, so `before - y` grows as the
    // player goes up.
    const float before = content.anchoredPosition().y;
    const Platform::Vector2 middle{Platform::Screen::width() / 2.0f, Platform::Screen::height() / 2.0f};
    // All three notches are queued before the next step, so their distances must add up rather
    // than replace one another.
    for (int notch = 0; notch < 3; ++notch)
      Platform::Input::Push({Platform::InputEvent::Type::Scroll, Platform::KeyCode::None, middle, {}, 1});
    // Two steps catch the glide under way: `early` must lie strictly between zero and the final
    // distance.
    app.Step(2);
    const float early = before - content.anchoredPosition().y;
    app.Step(60);
    const float moved = before - content.anchoredPosition().y;
    // With a sensitivity of 40, for example, the view must have moved 120, give or take 1.
    EXPECT_NEAR(moved, 3 * scroll.scrollSensitivity, 1.0f) << "three notches, three lines";
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, moved) << "the view glides rather than jumps";
    EXPECT_GE(scroll.scrollSensitivity, 40.0f) << "a notch is a line's height";

    EXPECT_TRUE(reading->readingHistory());
    EXPECT_TRUE(reading->latest->gameObject().activeSelf()) << "jump to latest is offered";
    EXPECT_TRUE(reading->track->activeSelf()) << "the scrollbar shows while scrolling";
    // A click on the conversation while reading: the story waits, the view stays.
    const int64_t taps = Quillmark::Queue::instance()->tapsTaken();
    Platform::Input::InjectTap(middle);
    app.Step(5);
    EXPECT_EQ(Quillmark::Queue::instance()->tapsTaken(), taps);
    EXPECT_TRUE(session.waitingForTap());
    EXPECT_NEAR(before - content.anchoredPosition().y, moved, 1.0f);
    app.Step(120);
    EXPECT_FALSE(reading->track->activeSelf()) << "the scrollbar fades once scrolling stops";

    // Runs the button's handler directly, so its place on the screen plays no part here.
    reading->latest->onClick.Invoke();
    app.Step(5);
    EXPECT_FALSE(reading->readingHistory());
    EXPECT_FALSE(reading->latest->gameObject().activeSelf());
    // The same tap at the same point as before; what differs is that the history is no longer
    // being read.
    Platform::Input::InjectTap(middle);
    app.Step(5);
    EXPECT_GT(Quillmark::Queue::instance()->tapsTaken(), taps) << "at the newest messages a click goes on";
  }
  Platform::DataFolders::SetPersistentPath({});
}

// A game left while the player was reading back comes back scrolled where it was.
TEST(ReadingBack, AContinuedGameIsScrolledWhereItWasLeft) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  E2e::ScratchFolder folder;
  Platform::DataFolders::SetPersistentPath(folder / "data");
  // The written return type matters: without it the lambda would deduce a plain `GameSession` and
  // return by value.
  const auto open = [](Platform::Application& app) -> GameSession& { return E2e::OpenDemoInWindow(app); };
  // Declared outside both scopes, because it carries the scroll offset from the first application
  // to the second.
  float left = 0;
  {
    Platform::Application app;
    GameSession& session = open(app);
    int offers = 0;
    // Three offers are answered and the fourth is left open, which is where the second run must
    // come back.
    for (int frame = 0; frame < 60 * 300 && offers < 4; ++frame) {
      if (session.waitingForTap()) session.Tap();
      if (!session.offer().empty() && ++offers < 4) session.Choose(0);
      app.Step();
    }
    ASSERT_EQ(offers, 4);
    app.Step(60);
    auto* reading = Platform::FindObjectOfType<Quillmark::ReadingBack>();
    ASSERT_NE(reading, nullptr);
    const Platform::Vector2 middle{Platform::Screen::width() / 2.0f, Platform::Screen::height() / 2.0f};
    for (int notch = 0; notch < 4; ++notch)
      Platform::Input::Push({Platform::InputEvent::Type::Scroll, Platform::KeyCode::None, middle, {}, 1});
    app.Step(60);
    // The sign is flipped so that the offset is positive: a y of -160 gives 160.
    left = -reading->scroll->content->anchoredPosition().y;
    // Rules out an empty success: a view resting at zero could not come within 1.5 of an offset
    // above 100.
    ASSERT_GT(left, 100.0f);
  }
  {
    Platform::Application app;
    GameSession& session = open(app);
    // An offer seen while the session is still catching up does not end the loop; both conditions
    // must clear within 3600 steps.
    for (int frame = 0; frame < 60 * 60 && (session.catchingUp() || session.offer().empty()); ++frame) app.Step();
    ASSERT_FALSE(session.offer().empty()) << "continued at the offer that was left";
    auto* reading = Platform::FindObjectOfType<Quillmark::ReadingBack>();
    ASSERT_NE(reading, nullptr);
    // Read with no further steps after the loop, so the position must already be restored when the
    // offer is up.
    EXPECT_NEAR(-reading->scroll->content->anchoredPosition().y, left, 1.5f);
    EXPECT_TRUE(reading->readingHistory());
  }
  Platform::DataFolders::SetPersistentPath({});
}

}  // namespace
