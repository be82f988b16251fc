// An online game in the window backend (SDL's offscreen driver, typed to with SDL events as a
// keyboard sends them) against a real server whose tokens last three seconds. The device's sign-in
// is revoked from another device ("sign out everywhere") as the player chooses a line: the game
// asks for the password in its panel over the game, says a wrong one there, and with the right one
// goes on; the line chosen meanwhile reaches the partner, and the lines after it too, past the
// end of the new sign-in's token.
#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OnlineGameFixture.h"
#include "Picture.h"
#include "SdlInput.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/OnlineCommands.h"
#include "app/TerminalText.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "online/network/NetworkData.h"
#include "online/room/RoomStatus.h"
#include "online/room/SignInAgainPanel.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/system/DataFolders.h"

namespace {

using Quillmark::App::GameSession;

std::string LineText(const Quillmark::IChoiceButtons::ShownLine& shown) {
  const auto* line = dynamic_cast<const Quillmark::CustomPunchline*>(shown.line);
  return Quillmark::App::StripMarkup(line ? line->GetTextData().text : shown.text);
}

class WindowSignInAgain : public E2e::OnlineGame {
 protected:
  WindowSignInAgain() : OnlineGame({"--tokenLifetimeSeconds", "3"}) {}

  void SetUp() override {
    E2e::OnlineGame::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Platform::DataFolders::SetPersistentPath(alice.data());
  }
  void TearDown() override { Platform::DataFolders::SetPersistentPath({}); }

  // Alice's device in this process, as `play --online --invite bob --player 0 --ui window` opens it
  // (on the simulated clock, so the story's pauses take no real time; the server's do).
  void StartAlice(Platform::Application& app) {
    std::vector<std::string> arguments = {"play",        "--online",   "--invite",   "bob",
                                          "--player",    "0",          "--ui",       "window",
                                          "--resources", QM_RESOURCES, "--data-dir", alice.data().string()};
    for (const std::string& option : server.Options()) arguments.push_back(option);
    const auto parsed = Quillmark::App::ParseCommandLine(arguments);
    ASSERT_EQ(parsed.error, "");
    Quillmark::App::RegisterComponents();
    Quillmark::App::PrepareServices(parsed.options);
    Platform::WindowDef window;
    window.offscreen = true;
    auto frontend = std::make_unique<Platform::WindowFrontend>(window);
    drawn = frontend.get();
    app.SetFrontend(std::move(frontend));
    Quillmark::App::StartOnlineGame(parsed.options, status, [this](GameSession& opened) {
      session = &opened;
      opened.EventExecuted.Add([this](const Quillmark::QueueObject& evt) {
        if (Quillmark::EventNameOf(evt.hash) != Quillmark::EventName::AddPlayerMessage) return;
        if (const auto* message = evt.parameters[0].Get<Quillmark::MessageData>())
          said.push_back(Quillmark::App::StripMarkup(message->data.text));
      });
    });
  }

  // Runs frames until `done`; false when the run failed or two minutes went by.
  bool StepUntil(Platform::Application& app, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
      if (!status.error.empty() || std::chrono::steady_clock::now() > until) return false;
      app.Step();
    }
    return true;
  }
  // Taps on until lines are offered or the story ends.
  bool ToTheNextOfferOrTheEnd(Platform::Application& app) {
    return StepUntil(app, [this] {
      if (session && session->waitingForTap()) session->Tap();
      return session && (!session->offer().empty() || session->finished());
    });
  }
  // Alice and bob, friends, in a game of alice's invitation (bob's device plays by itself), up to
  // alice's first offered lines.
  std::unique_ptr<E2e::Process> StartGame(Platform::Application& app) {
    Befriend();
    StartAlice(app);
    auto invited = bob.Play({"--accept", "--autoplay"});
    EXPECT_TRUE(ToTheNextOfferOrTheEnd(app) && !session->finished()) << status.error;
    return invited;
  }
  // Alice's other device signs her out everywhere just as she chooses the first line offered: the
  // server takes neither her token nor her refresh credential any more, and the panel comes up.
  // The line she chose.
  std::string ChooseWhileSignedOutEverywhere(Platform::Application& app) {
    Post("auth/signout/all", "everywhere=1", SignIn(alice));
    const std::string chosen = LineText(session->offer().front());
    EXPECT_TRUE(session->Choose(0));
    EXPECT_TRUE(StepUntil(app, [] { return Panel() && Panel()->shown(); })) << status.error;
    return chosen;
  }
  static Quillmark::SignInAgainPanel* Panel() { return Platform::FindObjectOfType<Quillmark::SignInAgainPanel>(true); }
  static std::string Shown(const Platform::Ref<Platform::Text>& text) { return text ? text->text() : std::string(); }

  Quillmark::App::RunStatus status;
  GameSession* session = nullptr;
  Platform::WindowFrontend* drawn = nullptr;
  std::vector<std::string> said;
};

TEST_F(WindowSignInAgain, ThePanelAsksForThePasswordAndTheLineChosenMeanwhileReachesThePartner) {
  Platform::Application app;
  auto invited = StartGame(app);
  ASSERT_TRUE(session && !session->offer().empty()) << status.error;

  // Alice's first line goes as usual.
  ASSERT_TRUE(session->Choose(0));
  ASSERT_TRUE(ToTheNextOfferOrTheEnd(app)) << status.error;
  ASSERT_FALSE(session->finished()) << "the demo offers alice a second line";

  // Her second line is chosen as she is signed out everywhere.
  const std::string kept = ChooseWhileSignedOutEverywhere(app);
  ASSERT_TRUE(Panel() && Panel()->shown());
  Quillmark::SignInAgainPanel& panel = *Panel();
  EXPECT_EQ(panel.userName(), "alice");
  EXPECT_TRUE(Quillmark::RoomStatus::instance().sending()) << "the chosen line waits, neither sent nor refused";
  EXPECT_TRUE(session->offer().empty()) << "the same lines are not offered again";
  EXPECT_NE(Shown(panel.message).find("Type the password of alice"), std::string::npos) << Shown(panel.message);
  app.Step(3);
  drawn->SaveScreenshot(folder / "panel.png");
  const E2e::Picture picture(folder / "panel.png");
  EXPECT_GT(picture.Count(60, 300, 660, 430, E2e::Light), 300) << "the panel's words over the game";

  // Return with nothing typed asks for the password; a wrong one is said in the panel, which asks
  // again.
  E2e::PushKey(SDLK_RETURN);
  ASSERT_TRUE(StepUntil(app, [&] { return !Shown(panel.error).empty(); })) << status.error;
  EXPECT_EQ(Shown(panel.error), "Type your password first.");
  E2e::PushText("not-her-password");
  E2e::PushKey(SDLK_RETURN);
  ASSERT_TRUE(StepUntil(app, [&] {
    const std::string error = Shown(panel.error);
    return error != "Type your password first." && error != "Signing in\u2026";
  })) << status.error;
  EXPECT_EQ(Shown(panel.error), "Wrong user name or password.");
  EXPECT_TRUE(panel.shown());
  EXPECT_TRUE(panel.password->text().empty()) << "the refused password is cleared for the next try";

  // The right one: the panel goes, the game goes on.
  E2e::PushText(alice.password());
  E2e::PushKey(SDLK_RETURN);
  ASSERT_TRUE(StepUntil(app, [&] { return !panel.shown(); })) << Shown(panel.error) << status.error;

  // The line chosen while signed out reaches bob, and the game goes on: alice's next line reaches
  // him too.
  const auto bobSaw = [&](const std::string& text) {
    for (const E2e::Line& line : E2e::Conversation(bob.transcript()))
      if (!line.own && Quillmark::App::StripMarkup(line.text) == text) return true;
    return false;
  };
  ASSERT_TRUE(ToTheNextOfferOrTheEnd(app)) << status.error;
  ASSERT_FALSE(session->finished());
  EXPECT_TRUE(bobSaw(kept)) << "bob never saw \"" << kept << "\"\n"
                            << E2e::Describe(E2e::Conversation(bob.transcript()));
  // The game goes on across the end of the new sign-in's token too: alice plays on, each line
  // reaching bob, until the device has renewed it at least once.
  const std::string signedIn = Quillmark::NetworkData::instance().token;
  ASSERT_FALSE(signedIn.empty());
  for (bool first = true; first || Quillmark::NetworkData::instance().token == signedIn; first = false) {
    if (!first) {
      ASSERT_TRUE(ToTheNextOfferOrTheEnd(app)) << status.error;
      ASSERT_FALSE(session->finished()) << "the story ended before the token did";
    }
    const std::string next = LineText(session->offer().front());
    ASSERT_TRUE(session->Choose(0));
    int frames = 0;
    ASSERT_TRUE(StepUntil(app,
                          [&] {
                            if (session->waitingForTap()) session->Tap();
                            return ++frames % 30 == 0 && bobSaw(next);
                          }))
        << "bob never saw \"" << next << "\"\n"
        << E2e::Describe(E2e::Conversation(bob.transcript())) << status.error;
  }
  EXPECT_EQ(status.error, "");
  EXPECT_EQ(std::count(said.begin(), said.end(), kept), 1) << "alice said her kept line once";
  ::kill(invited->pid(), SIGTERM);
  invited->Wait(std::chrono::seconds(60));
  Quillmark::App::EndOnlineGame();
  // The new sign-in is the stored one.
  const E2e::Outcome whoami = alice.Command({"account", "whoami"});
  EXPECT_EQ(whoami.out, "alice\n") << whoami.err;
}

// Main menu in the panel leaves the game without waiting for the move that cannot be sent.
TEST_F(WindowSignInAgain, MainMenuInThePanelLeavesTheGameWithTheMoveUnsent) {
  Platform::Application app;
  auto invited = StartGame(app);
  ASSERT_TRUE(session && !session->offer().empty()) << status.error;
  ChooseWhileSignedOutEverywhere(app);
  ASSERT_TRUE(Panel() && Panel()->shown());
  std::optional<GameSession::WayOn> left;
  session->WayChosen.Add([&left](GameSession::WayOn way) { left = way; });
  Panel()->mainMenu->onClick.Invoke();
  EXPECT_FALSE(Panel()->shown());
  ASSERT_TRUE(StepUntil(app, [&] { return left.has_value(); })) << status.error;
  EXPECT_EQ(*left, GameSession::WayOn::MainMenu);
  EXPECT_EQ(status.error, "");
  ::kill(invited->pid(), SIGTERM);
  invited->Wait(std::chrono::seconds(60));
  Quillmark::App::EndOnlineGame();
}

}  // namespace
