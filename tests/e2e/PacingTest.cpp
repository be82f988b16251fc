// The shipped game scene in the window backend (SDL's offscreen driver) at the player's pace: the
// text speed of the settings decides whether the conversation goes on by itself, the skip control
// runs on to the next choice, and the partner is seen typing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "display/AutoContinue.h"
#include "display/Feedbacks.h"
#include "display/GameMenu.h"
#include "display/MobileFlow.h"
#include "display/TypingCue.h"
#include "e2e/Run.h"
#include "e2e/WindowGame.h"
#include "formats/nrbf/Collections.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "scenery/RainFall.h"
#include "toolkit/settings/SettingsFile.h"
#include "toolkit/settings/TextSpeed.h"

namespace {

using Quillmark::TextSpeed;
using Quillmark::TextSpeeds;
using Quillmark::App::GameSession;

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Platform::DataFolders::SetPersistentPath(folder / "data");
    TextSpeeds::Forget();
    Quillmark::AutoContinue::SetPacing(true);
  }
  void TearDown() override {
    Quillmark::AutoContinue::SetPacing(false);
    TextSpeeds::Forget();
    Platform::DataFolders::SetPersistentPath({});
  }

  GameSession& Open(Platform::Application& app) { return E2e::OpenDemoInWindow(app); }

  // Runs the game for `seconds` of game time without the player, or until lines are offered.
  static bool OfferWithin(Platform::Application& app, GameSession& session, int seconds) {
    for (int frame = 0; frame < seconds * 60; ++frame) {
      if (!session.offer().empty()) return true;
      app.Step();
    }
    return !session.offer().empty();
  }

  E2e::ScratchFolder folder;
};

TEST_F(Pacing, AtTheNormalSpeedTheConversationGoesOnByItselfAndThePartnerIsSeenTyping) {
  Platform::Application app;
  GameSession& session = Open(app);
  ASSERT_EQ(TextSpeeds::Current(), TextSpeed::Normal) << "the speed without a settings file";
  app.Step();
  auto* cue = Platform::FindObjectOfType<Quillmark::TypingCue>(true);
  ASSERT_NE(cue, nullptr);
  const auto typing = [cue] {
    const Platform::Text* text = cue->text.Get();
    return cue->gameObject().activeInHierarchy() && text && text->text().find("is typing") != std::string::npos;
  };
  bool typingSeen = false;
  for (int frame = 0; frame < 60 * 60 && session.offer().empty(); ++frame) {
    app.Step();
    typingSeen = typingSeen || typing();
  }
  EXPECT_FALSE(session.offer().empty()) << "the first choice came without a tap";
  ASSERT_TRUE(OfferWithin(app, session, 1));
  // After the player's line, the partner types the reply.
  ASSERT_TRUE(session.Choose(0));
  for (int frame = 0; frame < 60 * 20 && !typingSeen; ++frame) {
    app.Step();
    typingSeen = typing();
  }
  EXPECT_TRUE(typingSeen) << "\"… is typing…\" while the partner's line is on its way";
}

// The continue mark, its "Tap to continue" hint and the typing cue are drawn under the last line of
// the conversation in every frame: when a line arrives, while the conversation slides up to show it,
// at rest, and at each wait that follows, through the first choices of a new game.
TEST_F(Pacing, TheCuesStandUnderTheLastLineInEveryFrame) {
  Platform::Application app;
  GameSession& session = Open(app);
  app.Step();
  auto* flow = Platform::FindObjectOfType<Quillmark::MobileFlow>(true);
  auto* mark = Platform::FindObjectOfType<Quillmark::PlayerInputFeedback>(true);
  auto* cue = Platform::FindObjectOfType<Quillmark::TypingCue>(true);
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(cue, nullptr);
  struct Drawn {
    const char* what;
    const Platform::GameObject* object;
    int framesShown = 0;
  };
  Drawn cues[] = {{"the continue mark", mark->gameObject().FindChild("Mark")},
                  {"the \"Tap to continue\" hint", mark->gameObject().FindChild("Hint")},
                  {"the typing cue", cue->gameObject().FindChild("Bubble")}};
  for (const Drawn& drawn : cues) ASSERT_NE(drawn.object, nullptr) << drawn.what;
  int choices = 0;
  for (int frame = 0; frame < 60 * 180 && choices < 4; ++frame) {
    if (!session.offer().empty()) {
      ASSERT_TRUE(session.Choose(0));
      ++choices;
    }
    app.Step();
    if (flow->GetHeight() <= 0) continue;
    const float lastLine = flow->rectTransform().ScreenRect().y;
    for (Drawn& drawn : cues) {
      if (!drawn.object->activeInHierarchy()) continue;
      ++drawn.framesShown;
      const Platform::Rect at = drawn.object->GetComponent<Platform::RectTransform>()->ScreenRect();
      ASSERT_LE(at.yMax(), lastLine + 0.5f) << drawn.what << " over the last line at frame " << frame;
    }
  }
  EXPECT_EQ(choices, 4);
  for (const Drawn& drawn : cues) EXPECT_GT(drawn.framesShown, 0) << drawn.what << " was seen";
}

TEST_F(Pacing, OffWaitsForTheTapAndSkipRunsOnToTheNextChoice) {
  TextSpeeds::Set(TextSpeed::Off);
  Platform::Application app;
  GameSession& session = Open(app);
  EXPECT_FALSE(OfferWithin(app, session, 30)) << "nothing goes on without a tap";
  EXPECT_TRUE(session.waitingForTap());
  auto* pacing = Platform::FindObjectOfType<Quillmark::AutoContinue>(true);
  ASSERT_NE(pacing, nullptr);
  ASSERT_NE(pacing->skip.Get(), nullptr);
  pacing->skip->onClick.Invoke();
  EXPECT_TRUE(OfferWithin(app, session, 10)) << "skip ran on to the choice";
  EXPECT_FALSE(pacing->skipping()) << "and stops there";
}

TEST_F(Pacing, TheTextSpeedChosenInTheMenuIsSavedWithTheSettings) {
  Platform::Application app;
  Open(app);
  app.Step(3);
  auto* menu = Platform::FindObjectOfType<Quillmark::GameMenu>(true);
  ASSERT_NE(menu, nullptr);
  menu->Open();
  menu->settings->SetActive(true);
  app.Step(2);
  auto* speed = Platform::FindObjectOfType<Quillmark::TextSpeedSetting>(true);
  ASSERT_NE(speed, nullptr);
  auto* dropdown = speed->GetComponent<Platform::Dropdown>();
  ASSERT_NE(dropdown, nullptr);
  dropdown->SetValue(static_cast<int>(TextSpeed::Fast));
  app.Step(2);
  EXPECT_EQ(TextSpeeds::Current(), TextSpeed::Fast);
  const auto table = Quillmark::SettingsFile::Read(folder / "data" / "settings.bytes");
  ASSERT_TRUE(table.has_value());
  const Quillmark::Nrbf::Value* stored = table->Find("Text Speed");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(Quillmark::SettingsFile::IntOf(*stored, "Text Speed"), static_cast<int32_t>(TextSpeed::Fast));
  // Read again in another run: the speed comes back from the file.
  TextSpeeds::Forget();
  EXPECT_EQ(TextSpeeds::Current(), TextSpeed::Fast);
}

// The rain over the street falls in a player's window and stands still in unattended runs.
TEST_F(Pacing, TheRainFallsInAPlayersWindow) {
  for (const bool moving : {true, false}) {
    SCOPED_TRACE(moving ? "a player's window" : "unattended");
    Quillmark::RainFall::SetMoving(moving);
    Platform::Application app;
    Open(app);
    app.Step(120);
    auto* rain = Platform::FindObjectOfType<Quillmark::RainFall>();
    ASSERT_NE(rain, nullptr);
    auto* box = rain->GetComponent<Platform::RectTransform>();
    ASSERT_TRUE(rain->gameObject().GetChild(0).activeSelf()) << "it rains on Lantern Street";
    const float before = box->anchoredPosition().y;
    app.Step(10);
    if (moving)
      EXPECT_LT(box->anchoredPosition().y, before) << "the streaks go down";
    else
      EXPECT_EQ(box->anchoredPosition().y, before);
  }
  Quillmark::RainFall::SetMoving(false);
}

}  // namespace
