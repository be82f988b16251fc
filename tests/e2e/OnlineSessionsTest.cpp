// Two players on two devices and a real server, around the game rather than in it: signing out
// (also from a copy of the data folder, also everywhere), a game that outlives its token, nobody
// left waiting for a player who has gone, invitations to a story this game does not have, the
// names the server refuses, and finished games in the rooms list.
#include <signal.h>

#include "OnlineGameFixture.h"
#include "e2e/Pty.h"

namespace {

using E2e::Conversation;
using E2e::Device;
using E2e::OnlineGame;

using OnlineSessions = OnlineGame;

// A copy of a device's data folder on another machine (a backup, say).
void CopyData(const Device& from, const Device& to) {
  std::filesystem::create_directories(to.data());
  std::filesystem::copy(from.data(), to.data(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Ends a run as a player would who closes it while it waits (SIGTERM goes the way of q and Ctrl-C).
int Stop(E2e::Process& run) {
  ::kill(run.pid(), SIGTERM);
  return run.Wait(std::chrono::seconds(60));
}

TEST_F(OnlineSessions, SigningOutEndsTheSignInOnTheServerForEveryCopyOfIt) {
  Device backup(server, folder / "backup", "alice");
  CopyData(alice, backup);
  ASSERT_EQ(backup.Command({"friends", "list"}).exitCode, 0);
  const E2e::Outcome signedOut = alice.Command({"account", "signout"});
  EXPECT_EQ(signedOut.exitCode, 0) << signedOut.err;
  EXPECT_EQ(signedOut.out, "signed out\n");
  const E2e::Outcome fromTheCopy = backup.Command({"friends", "list"});
  EXPECT_EQ(fromTheCopy.exitCode, 1);
  EXPECT_NE(fromTheCopy.err.find("no longer accepts this device's sign-in"), std::string::npos) << fromTheCopy.err;

  // Everywhere: a second device signed in on its own is signed out too.
  Device phone(server, folder / "phone", "alice");
  for (const Device* device : {&alice, &phone})
    ASSERT_EQ(
        device->Command({"account", "signin", "--name", "alice", "--password-stdin"}, alice.password() + "\n").exitCode,
        0);
  const E2e::Outcome everywhere = alice.Command({"account", "signout", "--everywhere"});
  EXPECT_EQ(everywhere.exitCode, 0) << everywhere.err;
  EXPECT_EQ(everywhere.out, "signed out on every device\n");
  EXPECT_EQ(phone.Command({"friends", "list"}).exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(alice.data() / "credentials.bytes"));
  // Bob was never touched.
  EXPECT_EQ(bob.Command({"friends", "list"}).exitCode, 0);
}

// A device that signed in on a server given by its address stays with it: the later commands need
// no server options, until the secret file it was given is gone, which is said with its name.
TEST_F(OnlineSessions, TheServerSignedInOnIsTheOneTheLaterCommandsUse) {
  const auto bare = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--resources", QM_RESOURCES, "--data-dir", alice.data().string()});
    return E2e::Run(QM_QUILLMARK, arguments, E2e::RunOptions().Limit(std::chrono::seconds(120)));
  };
  const E2e::Outcome signedIn =
      alice.Command({"account", "signin", "--name", "alice", "--password-stdin"}, alice.password() + "\n");
  ASSERT_EQ(signedIn.exitCode, 0) << signedIn.err;
  EXPECT_EQ(signedIn.out,
            "signed in as alice\nthis device now uses " + server.url() + " (--server-url or --server changes it)\n");

  const E2e::Outcome asked = bare({"friends", "add", "bob"});
  EXPECT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_EQ(asked.out, "asked bob to be friends\n");
  EXPECT_NE(bob.Command({"friends", "list"}).out.find("requests received: alice"), std::string::npos);
  EXPECT_EQ(bare({"account", "whoami"}).out, "alice\n");

  const std::filesystem::path secret = folder / "moved-secret";
  std::filesystem::rename(server.secretFile(), secret);
  const E2e::Outcome lost = bare({"account", "whoami"});
  std::filesystem::rename(secret, server.secretFile());
  EXPECT_EQ(lost.exitCode, 1);
  EXPECT_NE(lost.err.find(server.secretFile().string()), std::string::npos) << lost.err;
  EXPECT_NE(lost.err.find(server.url()), std::string::npos) << lost.err;
}

TEST_F(OnlineSessions, APlayerWhoQuitsTheWaitingRoomIsPairedWithNobody) {
  Device carol(server, folder / "carol", "carol");
  ASSERT_EQ(carol.Register().exitCode, 0);
  // Alice waits, then closes the game.
  auto gone = alice.Play({"--random", "--player", "1", "--autoplay"});
  ASSERT_TRUE(
      E2e::WaitFor([&] { return E2e::ReadFile(alice.errors()).find("waiting for a partner") != std::string::npos; }));
  EXPECT_NE(Stop(*gone), -1);
  // Bob and Carol, both as the README says (no side given), meet each other and play to an end.
  auto first = bob.Play({"--random", "--autoplay"});
  auto second = carol.Play({"--random", "--autoplay"}, 0);
  EXPECT_EQ(first->Wait(), 0) << E2e::ReadFile(bob.errors());
  EXPECT_EQ(second->Wait(), 0) << E2e::ReadFile(carol.errors());
  EXPECT_FALSE(bob.Room().empty());
  EXPECT_EQ(bob.Room(), carol.Room());
  EXPECT_TRUE(EndsInAnEnding(bob.transcript()));
  EXPECT_TRUE(EndsInAnEnding(carol.transcript()));
  ExpectTheSameConversation(Conversation(bob.transcript()), Conversation(carol.transcript()));
  const auto rooms = nlohmann::json::parse(Post("rooms", {}, SignIn(alice)), nullptr, false);
  EXPECT_EQ(rooms["rooms"].size(), 0u) << rooms.dump();
}

TEST_F(OnlineSessions, AnInviterWhoQuitsWithdrawsTheInvitation) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--autoplay"});
  const std::string token = SignIn(bob);
  const auto invitations = [&] {
    return nlohmann::json::parse(Post("invitations", {}, token), nullptr, false)["invitations"].size();
  };
  ASSERT_TRUE(E2e::WaitFor([&] { return invitations() == 1; }));
  EXPECT_NE(Stop(*inviter), -1);
  EXPECT_EQ(invitations(), 0u);
}

TEST_F(OnlineSessions, AnInvitationToAStoryThisGameDoesNotHaveIsNotAccepted) {
  Befriend();
  const std::string sent =
      Post("invitation/send", "recipientUsername=bob&avatarName=Ada&avatarNumber=0&gameFile=stories/elsewhere",
           SignIn(alice));
  ASSERT_NE(sent.find("\"id\""), std::string::npos) << sent;
  auto invited = bob.Play({"--accept", "--autoplay"});
  EXPECT_EQ(invited->Wait(), 1);
  const std::string errors = E2e::ReadFile(bob.errors());
  EXPECT_NE(errors.find("Story not installed: alice invited you to stories/elsewhere"), std::string::npos) << errors;
  EXPECT_EQ(bob.Room(), "");
  // Still there, for a game that has the story.
  EXPECT_EQ(nlohmann::json::parse(Post("invitations", {}, SignIn(bob)), nullptr, false)["invitations"].size(), 1u);
}

TEST_F(OnlineSessions, ACharacterNameThatWouldReverseTheTextIsRefused) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--character", "Ada\u202Egnp.exe", "--autoplay"});
  EXPECT_NE(inviter->Wait(), 0);
  EXPECT_NE(E2e::ReadFile(alice.errors()).find("U+202E (character 4) is a control or invisible format character"),
            std::string::npos)
      << E2e::ReadFile(alice.errors());
  // Nothing reached bob.
  EXPECT_EQ(nlohmann::json::parse(Post("invitations", {}, SignIn(bob)), nullptr, false)["invitations"].size(), 0u);
}

TEST_F(OnlineSessions, ARoomResumedAfterThePartnerMovedCatchesUpAtOnceInTheTerminal) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  auto invited = bob.Play({"--accept", "--choose", "0,0"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  // Bob's run ended when he was offered his third line: Alice had answered his second, so the
  // room's save is hers.
  ASSERT_FALSE(Conversation(bob.transcript()).back().own);
  // Bob comes back in the terminal, at the game's real pace; he answers his first prompt, then the
  // input ends and so does the run.
  auto resumed = bob.PlayWith({"--room", room, "--ui", "terminal", "--pace", "real"}, 1, std::string("1\n"));
  EXPECT_EQ(resumed->Wait(), 0) << E2e::ReadFile(bob.output(1));
  const std::string screen = E2e::ReadFile(bob.output(1));
  const size_t caughtUp = screen.find("— resumed —");
  ASSERT_NE(caughtUp, std::string::npos) << screen;
  // The history was there before anything was asked.
  EXPECT_LT(caughtUp, screen.find("(q quits) >")) << screen;
  EXPECT_LT(screen.find("The old cop"), caughtUp) << screen;
  // And the lines are the ones that were played (their starts: the terminal wraps long lines).
  for (const E2e::Line& line : Conversation(bob.transcript()))
    if (line.speaker == "Cop" || line.speaker == "Recruit") {
      EXPECT_LT(screen.find(line.text.substr(0, 12)), caughtUp) << line.text << "\n" << screen;
    }
}

// The conversation a transcript shows from the story's second file on (its map's second layer).
std::vector<E2e::Line> ChapterTwo(const std::filesystem::path& transcript) {
  std::vector<std::string> rows = E2e::Lines(E2e::ReadFile(transcript));
  rows.erase(rows.begin(), std::find(rows.begin(), rows.end(), "MapSetLayer\t1"));
  return Conversation(rows);
}

TEST_F(OnlineSessions, ARoomResumedInTheStorysSecondFileSendsTheMoveChosenThere) {
  Befriend();
  const char* everyFirstLine = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--choose", everyFirstLine});
  // Bob plays chapter one through, its cutscene on the roof among it, and leaves as chapter two
  // opens.
  auto invited = bob.Play({"--accept", "--choose", everyFirstLine, "--stop-after", "MapSetLayer:2"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  ASSERT_NE(E2e::ReadFile(bob.transcript()).find("PlayKinematic"), std::string::npos)
      << E2e::ReadFile(bob.transcript());
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  // Alice opens chapter two: the room's save is now hers, and Bob's device plays the room's
  // history again from the story's first file.
  ASSERT_TRUE(E2e::WaitFor([&] {
    const auto two = ChapterTwo(alice.transcript());
    return !two.empty() && two.back().own;
  })) << E2e::ReadFile(alice.transcript());
  // Bob comes back in the terminal and chooses his first line there, as a player types it.
  std::vector<std::string> argv = {QM_QUILLMARK,       "play",         "--online",
                                   "--room",           room,           "--ui",
                                   "terminal",         "--transcript", bob.transcript(1).string(),
                                   "--resources",      QM_RESOURCES,   "--data-dir",
                                   bob.data().string()};
  for (const auto& option : server.Options()) argv.push_back(option);
  E2e::PtyRun terminal(argv);
  size_t at = terminal.WaitFor("— resumed —");
  ASSERT_NE(at, std::string::npos) << terminal.output();
  ASSERT_NE(at = terminal.WaitFor("(q quits) >", at), std::string::npos) << terminal.output();
  // Bob reads the offer before he answers (a few seconds in which nothing is printed): a cutscene
  // of the history, were it played again, would have hidden the offer's lines by then.
  terminal.WaitFor("\n\n\n\n\n", at, std::chrono::seconds(3));
  terminal.Type("1");
  // The line Bob chose there is his, and it reaches Alice.
  std::optional<E2e::Line> chosen;
  ASSERT_TRUE(E2e::WaitFor([&] {
    for (const E2e::Line& line : ChapterTwo(bob.transcript(1)))
      if (line.own) chosen = line;
    return chosen.has_value();
  })) << terminal.output();
  EXPECT_TRUE(E2e::WaitFor([&] {
    for (const E2e::Line& line : ChapterTwo(alice.transcript()))
      if (!line.own && line == *chosen) return true;
    return false;
  })) << "bob chose: "
      << chosen->text << "\nalice:\n"
      << Describe(ChapterTwo(alice.transcript()));
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 0) << terminal.output();
  inviter->Kill();
}

TEST_F(OnlineSessions, AGamePlayedToItsEndIsListedFinishedUntilEachPlayerRemovesIt) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--autoplay"});
  auto invited = bob.Play({"--accept", "--autoplay"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  ASSERT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  ASSERT_TRUE(EndsInAnEnding(alice.transcript()));
  ASSERT_TRUE(EndsInAnEnding(bob.transcript()));
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  const auto listed = [&](const Device& device) {
    return nlohmann::json::parse(Post("rooms", {}, SignIn(device)), nullptr, false)["rooms"];
  };
  for (const Device* device : {&alice, &bob}) {
    const auto rooms = listed(*device);
    ASSERT_EQ(rooms.size(), 1u) << rooms.dump();
    EXPECT_EQ(rooms[0].value("id", ""), room);
    EXPECT_EQ(rooms[0].value("state", ""), "finished") << device->name();
  }
  // Alice removes it; for Bob it is still there, still finished, until he removes it too.
  LeaveRoom(alice, room);
  EXPECT_EQ(listed(alice).size(), 0u);
  ASSERT_EQ(listed(bob).size(), 1u);
  EXPECT_EQ(listed(bob)[0].value("state", ""), "finished");
  LeaveRoom(bob, room);
  EXPECT_EQ(listed(bob).size(), 0u);
}

TEST_F(OnlineSessions, WhenThePartnerLeavesTheTerminalAsksLastAndNoKeepsBothGames) {
  Befriend();
  // Alice plays in the terminal: her three lines, then "no" to going on alone.
  auto inviter =
      alice.PlayWith({"--invite", "bob", "--player", "0", "--ui", "terminal"}, 0, std::string("1\n1\n1\nn\n"));
  auto invited = bob.Play({"--accept", "--choose", "0,0"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  LeaveRoom(bob, bob.Room());
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.output());
  const std::string screen = E2e::ReadFile(alice.output());
  const std::string question = "Your partner left the game. Go on alone, against the bot?";
  const size_t asked = screen.rfind(question);
  ASSERT_NE(asked, std::string::npos) << screen;
  // Whatever came after the question first, it was asked again last: its answer prompt follows it.
  const size_t end = screen.find('\n', asked);
  ASSERT_NE(end, std::string::npos) << screen;
  EXPECT_EQ(screen.compare(end + 1, 5, "[y/n]"), 0) << screen.substr(asked);
  // "no" kept both games: the room's save stays, and no offline game was made from it.
  EXPECT_TRUE(std::filesystem::exists(alice.data() / (bob.Room() + ".save")));
  EXPECT_FALSE(std::filesystem::exists(alice.data() / "offline.save"));
}

// Tokens that last a few seconds: a game lasts many of them.
class ShortSignIns : public OnlineGame {
 protected:
  ShortSignIns() : OnlineGame({"--tokenLifetimeSeconds", "3"}) {}
};

TEST_F(ShortSignIns, AGameOutlivesItsTokensAndEveryMoveArrives) {
  Befriend();
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--autoplay"});
  // Bob plays two lines and stops; Alice waits for his next one past the end of her token.
  auto invited = bob.Play({"--accept", "--choose", "0,0"});
  ASSERT_EQ(invited->Wait(), 0) << E2e::ReadFile(bob.errors());
  const std::string room = bob.Room();
  ASSERT_FALSE(room.empty());
  const auto renewals = [&] {
    const std::string log = E2e::ReadFile(folder / "server" / "access.log");
    int count = 0;
    for (size_t at = log.find("/auth/refresh"); at != std::string::npos; at = log.find("/auth/refresh", at + 1))
      ++count;
    return count;
  };
  ASSERT_TRUE(E2e::WaitFor([&] { return renewals() >= 1; }));
  // Bob's stored token has expired too: his game renews it, and the game goes on to its end with
  // every move of both.
  auto resumed = bob.Play({"--room", room, "--autoplay"}, 1);
  EXPECT_EQ(resumed->Wait(), 0) << E2e::ReadFile(bob.errors(1));
  EXPECT_EQ(inviter->Wait(), 0) << E2e::ReadFile(alice.errors());
  EXPECT_GE(renewals(), 2);
  EXPECT_TRUE(EndsInAnEnding(alice.transcript()));
  EXPECT_TRUE(EndsInAnEnding(bob.transcript(1)));
  // What Bob's second run showed is how Alice's game went on to its end.
  const std::vector<E2e::Line> alices = Conversation(alice.transcript());
  const std::vector<E2e::Line> after = Conversation(bob.transcript(1));
  ASSERT_FALSE(after.empty());
  ASSERT_LE(after.size(), alices.size());
  EXPECT_TRUE(std::equal(after.begin(), after.end(), alices.end() - static_cast<std::ptrdiff_t>(after.size())))
      << "alice:\n"
      << E2e::Describe(alices) << "bob after the restart:\n"
      << E2e::Describe(after);
  for (const Device* device : {&alice, &bob}) {
    const E2e::Outcome whoami = device->Command({"account", "whoami"});
    EXPECT_EQ(whoami.out, device->name() + "\n") << whoami.err;
  }
}

}  // namespace
