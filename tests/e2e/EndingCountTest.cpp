// Endings reach the server's counter: a game played to an ending online counts once per device,
// offline it counts on the server the player chose, and offline without one nothing is sent.
#include "OnlineGameFixture.h"

namespace {

using E2e::Device;
using E2e::OnlineGame;

// The shipped engine settings' "Ending Report Secret", which the counting server holds.
constexpr const char* kEndingSecret = "Hn4pW8cQ2xLr6TbZ9vMe";

// The ids the demo's endings send, with the title each ending shows.
const std::vector<std::pair<std::string, std::string>> kDemoEndings = {{"dawn.partners", "The Signal Read Back"},
                                                                       {"dawn.by_the_book", "By the Book"},
                                                                       {"dawn.wet_planks", "The Wet Planks"},
                                                                       {"dawn.next_tide", "Next Tide"}};

class EndingCount : public OnlineGame {
 protected:
  EndingCount() : OnlineGame({"--endingSecret", kEndingSecret}) {}

  // What `quillmark-server reports endings` says of the server's database.
  std::string Endings() {
    return E2e::Run(QM_SERVER_BINARY,
                    {"reports", "endings", "--db", "sqlite:" + (folder / "server" / "quillmark.db").string()},
                    E2e::RunOptions().ErrorsInOut())
        .out;
  }
  // Waits until the counter shows `count` of one ending of the demo; that ending.
  std::string WaitForOneEndingCounted(int count) {
    std::string counted;
    E2e::WaitFor([&] {
      for (const auto& [id, title] : kDemoEndings)
        if (Endings() == id + "\t" + std::to_string(count) + "\n") counted = id;
      return !counted.empty();
    });
    EXPECT_FALSE(counted.empty()) << Endings();
    return counted;
  }
  // An offline game to its end, headless, with these more options.
  E2e::Outcome PlayOffline(const Device& device, const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"play",        "--ui",       "headless",     "--autoplay",
                                          "--seed",      "7",          "--transcript", device.transcript().string(),
                                          "--resources", QM_RESOURCES, "--data-dir",   device.data().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return E2e::RunQuillmark(arguments);
  }
};

TEST_F(EndingCount, AGameEndedOnlineIsCountedOncePerDevice) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  auto invited = bob.Play({"--accept", "--autoplay"});
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  ASSERT_TRUE(EndsInAnEnding(alice.transcript()));
  ASSERT_TRUE(EndsInAnEnding(bob.transcript()));
  WaitForOneEndingCounted(2);
}

TEST_F(EndingCount, AGameEndedOfflineIsCountedOnTheChosenServer) {
  const E2e::Outcome game =
      PlayOffline(alice, {"--server-url", server.url(), "--server-secret-file", server.secretFile().string()});
  ASSERT_EQ(game.exitCode, 0) << game.err;
  ASSERT_TRUE(EndsInAnEnding(alice.transcript()));
  const std::string ending = WaitForOneEndingCounted(1);
  // The ending counted is the one the game showed.
  for (const auto& [id, title] : kDemoEndings)
    EXPECT_EQ(E2e::ReadFile(alice.transcript()).find("Ending: " + title) != std::string::npos, id == ending) << id;

  // A second game on another device adds to the same counter.
  const E2e::Outcome again =
      PlayOffline(bob, {"--server-url", server.url(), "--server-secret-file", server.secretFile().string()});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(WaitForOneEndingCounted(2), ending) << "the same seed reaches the same ending";
}

// A device that never chose a server (alice and bob registered on this one, which their devices
// now use).
TEST_F(EndingCount, AGameEndedOfflineWithoutAServerSendsNothing) {
  const Device carol(server, folder / "carol", "carol");
  const E2e::Outcome game = PlayOffline(carol, {});
  ASSERT_EQ(game.exitCode, 0) << game.err;
  ASSERT_TRUE(EndsInAnEnding(carol.transcript()));
  EXPECT_EQ(Endings(), "");
  EXPECT_EQ(E2e::ReadFile(folder / "server" / "access.log").find("/ending"), std::string::npos);
}

}  // namespace
