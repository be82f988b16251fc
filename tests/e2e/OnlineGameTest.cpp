// Two players on two devices play the demo story through a real server: the way into the room,
// the game to an ending on both sides, the partner leaving, a device killed and restarted.
#include "OnlineGameFixture.h"
#include "e2e/Pty.h"

namespace {

using E2e::Conversation;
using E2e::Describe;
using E2e::Device;
using E2e::Line;
using E2e::OnlineGame;

TEST_F(OnlineGame, FriendsInviteAcceptAndPlayToAnEnding) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  auto invited = bob.Play({"--accept", "--autoplay"});
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  EXPECT_FALSE(alice.Room().empty());
  EXPECT_EQ(alice.Room(), bob.Room());
  EXPECT_TRUE(EndsInAnEnding(alice.transcript()));
  EXPECT_TRUE(EndsInAnEnding(bob.transcript()));
  ExpectTheSameConversation(Conversation(alice.transcript()), Conversation(bob.transcript()));
  // Each device keeps the room's save; neither made an offline game.
  EXPECT_TRUE(std::filesystem::exists(alice.data() / (alice.Room() + ".save")));
  EXPECT_TRUE(std::filesystem::exists(bob.data() / (bob.Room() + ".save")));
  EXPECT_FALSE(std::filesystem::exists(bob.data() / "offline.save"));
}

TEST_F(OnlineGame, TheWaitingRoomPairsTwoStrangers) {
  auto first = bob.Play({"--random", "--player", "1", "--autoplay"});
  auto second = alice.Play({"--random", "--player", "0", "--autoplay"});
  EXPECT_EQ(first->Wait(), 0) << E2e::ReadFile(bob.errors());
  EXPECT_EQ(second->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_EQ(alice.Room(), bob.Room());
  EXPECT_TRUE(EndsInAnEnding(alice.transcript()));
  ExpectTheSameConversation(Conversation(alice.transcript()), Conversation(bob.transcript()));
}

TEST_F(OnlineGame, WhenThePartnerLeavesTheOtherGoesOnOfflineAgainstTheBot) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  // Bob plays two lines and stops; then he leaves the room.
  auto invited = bob.Play({"--accept", "--choose", "0,0"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  LeaveRoom(bob, room);
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_TRUE(EndsInAnEnding(alice.transcript())) << E2e::ReadFile(alice.transcript());
  // The room's save became the offline game, by a move, not a copy.
  EXPECT_TRUE(std::filesystem::exists(alice.data() / "offline.save"));
  EXPECT_FALSE(std::filesystem::exists(alice.data() / (room + ".save")));
  // Bob's two lines are in Alice's conversation before the bot's.
  const std::vector<Line> bobs = Conversation(bob.transcript());
  const std::vector<Line> alices = Conversation(alice.transcript());
  ASSERT_GE(alices.size(), bobs.size());
  EXPECT_TRUE(std::equal(bobs.begin(), bobs.end(), alices.begin())) << Describe(alices);
}

TEST_F(OnlineGame, ADeviceKilledMidGameResumesFromTheRoomAndFinishesTheSameGame) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  auto invited = bob.Play({"--accept", "--autoplay"});
  // Killed once a few turns are played, with no chance to write anything more.
  ASSERT_TRUE(E2e::WaitFor([&] { return Conversation(bob.transcript()).size() >= 12; }));
  invited->Kill();
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  auto resumed = bob.Play({"--room", room, "--autoplay"}, 1);
  EXPECT_EQ(resumed->Wait(), 0) << E2e::ReadFile(bob.errors(1));
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_TRUE(EndsInAnEnding(bob.transcript(1)));
  // What Bob's second run showed is how Alice's game went on to its end.
  const std::vector<Line> alices = Conversation(alice.transcript());
  const std::vector<Line> after = Conversation(bob.transcript(1));
  ASSERT_FALSE(after.empty());
  ASSERT_LE(after.size(), alices.size());
  EXPECT_TRUE(std::equal(after.begin(), after.end(), alices.end() - static_cast<std::ptrdiff_t>(after.size())))
      << "alice:\n"
      << Describe(alices) << "bob after the restart:\n"
      << Describe(after);
  ExpectMirrored(std::vector<Line>(alices.end() - static_cast<std::ptrdiff_t>(after.size()), alices.end()), after);
}

// The server crashes while Bob is choosing: his move stays on its way, said to wait on the lost
// connection rather than refused, and reaches Alice once the server is back.
TEST_F(OnlineGame, AMoveMadeWhileTheServerIsDownGoesThroughOnceItIsBack) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  std::vector<std::string> argv = {QM_QUILLMARK,  "play",       "--online",     "--accept",
                                   "--ui",        "terminal",   "--transcript", bob.transcript().string(),
                                   "--resources", QM_RESOURCES, "--data-dir",   bob.data().string()};
  for (const auto& option : server.Options()) argv.push_back(option);
  E2e::PtyRun terminal(argv);
  size_t at = terminal.WaitFor("(q quits) >");
  ASSERT_NE(at, std::string::npos) << terminal.output();
  server.Crash();
  terminal.Type("1");
  ASSERT_NE(at = terminal.WaitFor("Connection lost, retrying", at), std::string::npos) << terminal.output();
  server.StartAgain();
  std::optional<Line> chosen;
  ASSERT_TRUE(E2e::WaitFor([&] {
    for (const Line& line : Conversation(bob.transcript()))
      if (line.own) chosen = line;
    return chosen.has_value();
  })) << terminal.output();
  EXPECT_TRUE(E2e::WaitFor([&] {
    for (const Line& line : Conversation(alice.transcript()))
      if (!line.own && line == *chosen) return true;
    return false;
  })) << "bob chose: "
      << chosen->text << "\nalice:\n"
      << Describe(Conversation(alice.transcript()));
  EXPECT_EQ(terminal.output().find("not taken"), std::string::npos) << terminal.output();
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 0) << terminal.output();
  inviter->Kill();
}

// A player who leaves while the server is down is not held until it is back: the move is given
// up (the room keeps the game as it was before it).
TEST_F(OnlineGame, LeavingWhileAMoveWaitsOnTheLostConnectionEndsTheRun) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  std::vector<std::string> argv = {QM_QUILLMARK, "play",        "--online",   "--accept",   "--ui",
                                   "terminal",   "--resources", QM_RESOURCES, "--data-dir", bob.data().string()};
  for (const auto& option : server.Options()) argv.push_back(option);
  E2e::PtyRun terminal(argv);
  size_t at = terminal.WaitFor("(q quits) >");
  ASSERT_NE(at, std::string::npos) << terminal.output();
  server.Crash();
  terminal.Type("1");
  ASSERT_NE(terminal.WaitFor("Connection lost, retrying", at), std::string::npos) << terminal.output();
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 0) << terminal.output();
  inviter->Kill();
}

TEST_F(OnlineGame, AnInvitationTheFriendDeclinesEndsTheWait) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--autoplay"});
  const std::string token = SignIn(bob);
  std::string id;
  ASSERT_TRUE(E2e::WaitFor([&] {
    const auto list = nlohmann::json::parse(Post("invitations", {}, token), nullptr, false);
    if (list.contains("invitations") && !list["invitations"].empty()) id = list["invitations"][0].value("id", "");
    return !id.empty();
  }));
  EXPECT_EQ(Post("invitation/delete", "id=" + id, token), "{}");
  EXPECT_EQ(inviter->Wait(), 1);
  EXPECT_NE(E2e::ReadFile(alice.errors()).find("quillmark: bob declined the invitation"), std::string::npos)
      << E2e::ReadFile(alice.errors());
}

TEST_F(OnlineGame, ASignInTheServerDropsMidGameEndsTheRunAndForgetsIt) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  auto invited = bob.Play({"--accept", "--choose", "0"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  // Alice's account is deleted elsewhere while her game waits for Bob: her token is gone with it.
  EXPECT_EQ(Post("account/delete", "confirm=1", SignIn(alice)), "{}");
  EXPECT_EQ(inviter->Wait(), 1);
  EXPECT_NE(E2e::ReadFile(alice.errors()).find("no longer accepts this device's sign-in"), std::string::npos)
      << E2e::ReadFile(alice.errors());
  EXPECT_FALSE(std::filesystem::exists(alice.data() / "credentials.bytes"));
}

TEST_F(OnlineGame, CommandsWithoutASignInOrAServerSayWhatIsMissing) {
  Device carol(server, folder / "carol", "carol");
  const E2e::Outcome whoami = carol.Command({"account", "whoami"});
  EXPECT_EQ(whoami.exitCode, 1);
  EXPECT_NE(whoami.err.find("not signed in"), std::string::npos) << whoami.err;
  const E2e::Outcome wrong =
      carol.Command({"account", "signin", "--name", "alice", "--password-stdin"}, std::string("not-her-password\n"));
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.err.find("Wrong login or password"), std::string::npos) << wrong.err;
  EXPECT_FALSE(std::filesystem::exists(carol.data() / "credentials.bytes"));

  // Signing in keeps no password; signing out removes what was kept.
  const E2e::Outcome signedIn =
      carol.Command({"account", "signin", "--name", "alice", "--password-stdin"}, alice.password() + "\n");
  ASSERT_EQ(signedIn.exitCode, 0) << signedIn.err;
  EXPECT_EQ(carol.Command({"account", "whoami"}).out, "alice\n");
  EXPECT_EQ(E2e::ReadFile(carol.data() / "credentials.bytes").find(alice.password()), std::string::npos);
  EXPECT_EQ(carol.Command({"account", "signout"}).exitCode, 0);
  for (const char* file : {"credentials.bytes", "credentials.key", "username.bytes"})
    EXPECT_FALSE(std::filesystem::exists(carol.data() / file)) << file;
  EXPECT_EQ(carol.Command({"account", "whoami"}).exitCode, 1);

  // An invitation to someone who is no friend is refused with the server's word for it.
  auto lonely = alice.Play({"--invite", "nobody", "--autoplay"});
  EXPECT_EQ(lonely->Wait(), 1);
  EXPECT_NE(E2e::ReadFile(alice.errors()).find("quillmark: "), std::string::npos);
}

}  // namespace
