// The online menus in the terminal, against the real server: a player registers, asks a friend,
// comes back signed in, signs out, and the next start signs nobody in. Each line is typed once the
// screen it answers is shown.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "e2e/OnlineDevices.h"
#include "e2e/Pty.h"

#ifdef QM_SERVER_BINARY

namespace {

using namespace E2e;

// `quillmark` alone (the menus) with a standard input the test types into as the screens come.
class MenusRun {
 public:
  MenusRun(const GameServer& server, const std::filesystem::path& data, const std::filesystem::path& folder, int run)
      : m_out(folder / ("menus" + std::to_string(run) + ".out")),
        m_err(folder / ("menus" + std::to_string(run) + ".err")),
        m_process(Arguments(server, data), m_out, m_err,
                  RunOptions().Environment("SDL_AUDIODRIVER=dummy").KeepTyping()) {}

  // Waits until the output shows `text` after what was read so far; whether it did.
  bool Shows(const std::string& text) {
    const bool shown = WaitFor([&] { return ReadFile(m_out).find(text, m_seen) != std::string::npos; });
    if (shown) m_seen = ReadFile(m_out).find(text, m_seen) + text.size();
    return shown;
  }
  void Type(const std::string& line) { m_process.Type(line + "\n"); }
  // Types q and waits for the end; the exit code.
  int Quit() {
    Type("q");
    m_process.CloseInput();
    return m_process.Wait(std::chrono::seconds(120));
  }
  std::string Output() const { return ReadFile(m_out) + "\n--- stderr ---\n" + ReadFile(m_err); }

 private:
  static std::vector<std::string> Arguments(const GameServer& server, const std::filesystem::path& data) {
    std::vector<std::string> argv = {QM_QUILLMARK, "--resources", QM_RESOURCES, "--data-dir", data.string()};
    for (const auto& option : server.Options()) argv.push_back(option);
    return argv;
  }

  std::filesystem::path m_out, m_err;
  Process m_process;
  size_t m_seen = 0;
};

TEST(OnlineMenus, RegisterAskAFriendComeBackSignedInSignOut) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device bob(server, folder / "bob", "bob");
  ASSERT_EQ(bob.Register().exitCode, 0);
  const std::filesystem::path data = folder / "alice";
  std::filesystem::create_directories(folder / "runs");

  {
    MenusRun menus(server, data, folder / "runs", 0);
    ASSERT_TRUE(menus.Shows("1) New game")) << menus.Output();
    menus.Type("1");
    ASSERT_TRUE(menus.Shows("3) Play with a friend")) << menus.Output();
    menus.Type("3");
    ASSERT_TRUE(menus.Shows("Create an account (unavailable)")) << menus.Output();
    menus.Type("4 alice");
    menus.Type("5 alice@example.org");
    menus.Type("6 alice-password");
    ASSERT_TRUE(menus.Shows("7) Create an account")) << "a complete, valid form\n" << menus.Output();
    menus.Type("7");
    ASSERT_TRUE(menus.Shows("7) Sign out")) << menus.Output();
    menus.Type("1");
    ASSERT_TRUE(menus.Shows("Add a friend")) << menus.Output();
    menus.Type("4 bob");
    menus.Type("5");
    ASSERT_TRUE(menus.Shows("Friend added.")) << menus.Output();
    menus.Type("");
    ASSERT_TRUE(menus.Shows("Sent")) << "the request is listed as sent\n" << menus.Output();
    EXPECT_EQ(menus.Quit(), 0) << menus.Output();
  }
  EXPECT_TRUE(std::filesystem::exists(data / "credentials.bytes"));
  EXPECT_TRUE(std::filesystem::exists(data / "username.bytes"));
  const Outcome accepted = bob.Command({"friends", "accept", "alice"});
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err;

  {
    // The stored sign-in opens the lobby at once; signing out removes it.
    MenusRun menus(server, data, folder / "runs", 1);
    ASSERT_TRUE(menus.Shows("1) New game")) << menus.Output();
    menus.Type("1");
    ASSERT_TRUE(menus.Shows("3) Play with a friend")) << menus.Output();
    menus.Type("3");
    ASSERT_TRUE(menus.Shows("7) Sign out")) << menus.Output();
    menus.Type("7");
    ASSERT_TRUE(menus.Shows("Sign in or create an account")) << menus.Output();
    EXPECT_EQ(menus.Quit(), 0) << menus.Output();
  }
  EXPECT_FALSE(std::filesystem::exists(data / "credentials.bytes"));
  EXPECT_FALSE(std::filesystem::exists(data / "credentials.key"));
  EXPECT_FALSE(std::filesystem::exists(data / "username.bytes"));

  {
    // Nobody is signed in at the next start; signing in again works.
    MenusRun menus(server, data, folder / "runs", 2);
    ASSERT_TRUE(menus.Shows("1) New game")) << menus.Output();
    menus.Type("1");
    ASSERT_TRUE(menus.Shows("3) Play with a friend")) << menus.Output();
    menus.Type("3");
    ASSERT_TRUE(menus.Shows("Sign in or create an account")) << menus.Output();
    menus.Type("1 alice");
    menus.Type("2 alice-password");
    menus.Type("3");
    ASSERT_TRUE(menus.Shows("7) Sign out")) << menus.Output();
    EXPECT_EQ(menus.Quit(), 0) << menus.Output();
  }
  EXPECT_TRUE(std::filesystem::exists(data / "credentials.bytes"));
}

// Alice and Bob in a room of theirs, two of Alice's lines played; the room's id.
std::string PlayTwoLinesInARoom(const Device& alice, const Device& bob) {
  EXPECT_EQ(alice.Command({"friends", "add", "bob"}).exitCode, 0);
  EXPECT_EQ(bob.Command({"friends", "accept", "alice"}).exitCode, 0);
  auto inviter = alice.Play({"--invite", "bob", "--player", "0", "--choose", "0,0"});
  auto invited = bob.Play({"--accept", "--autoplay"});
  EXPECT_EQ(inviter->Wait(), 0) << ReadFile(alice.errors());
  return alice.Room();
}

// Types each line once the text before it is shown, in order; where the last text was shown.
size_t Answer(PtyRun& menus, const std::vector<std::pair<std::string, std::string>>& screens, size_t at = 0) {
  for (const auto& [shown, typed] : screens) {
    at = menus.WaitFor(shown, at);
    if (at == std::string::npos) {
      ADD_FAILURE() << "never shown: " << shown << "\n" << menus.output();
      return at;
    }
    menus.Type(typed);
  }
  return at;
}

PtyRun MenusOf(const GameServer& server, const Device& device) {
  std::vector<std::string> argv = {
      QM_QUILLMARK, "--lang", "English", "--resources", QM_RESOURCES, "--data-dir", device.data().string()};
  for (const auto& option : server.Options()) argv.push_back(option);
  return PtyRun(argv);
}

// At start the stored sign-in is restored in the background: the menu is there at once, Continue
// comes once the server counted the player's room, and its panel continues that room online.
TEST(OnlineMenus, TheStartMenuSignsInAndContinuesARoom) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device alice(server, folder / "alice", "alice");
  Device bob(server, folder / "bob", "bob");
  ASSERT_EQ(alice.Register().exitCode, 0);
  ASSERT_EQ(bob.Register().exitCode, 0);
  const std::string room = PlayTwoLinesInARoom(alice, bob);
  ASSERT_FALSE(room.empty());
  const std::string saved = ReadFile(alice.data() / (room + ".save"));

  PtyRun menus = MenusOf(server, alice);
  size_t at = menus.WaitFor("Continue (unavailable)");
  ASSERT_NE(at, std::string::npos) << "the menu does not wait for the server\n" << menus.output();
  const size_t menu = at;
  at = Answer(menus, {{"2) Continue online", "2"}, {"1) bob (alice, bob)", "1"}}, at);
  ASSERT_NE(at, std::string::npos);
  // The panel names the chosen room's partner instead of the bot, once.
  ASSERT_NE(at = menus.WaitFor("with bob", at), std::string::npos) << menus.output();
  ASSERT_NE(menus.WaitFor("(q quits) >", at), std::string::npos) << menus.output();
  {
    // As read: without the terminal's styles and carriage returns.
    std::string shown = std::regex_replace(menus.output().substr(menu), std::regex("\x1b\\[[0-9;]*[A-Za-z]|\r"), "");
    const size_t chosen = shown.find("with bob\n");
    ASSERT_NE(chosen, std::string::npos) << shown;
    const std::string before = shown.substr(0, chosen);
    EXPECT_EQ(before.find("None"), std::string::npos) << "no offline game is named\n" << before;
    EXPECT_EQ(before.find("with Bot"), std::string::npos) << before;
    const size_t heading = before.find("Your games");
    ASSERT_NE(heading, std::string::npos) << before;
    EXPECT_EQ(before.find("Your games", heading + 1), std::string::npos)
        << "the panel is printed once, with its rooms\n"
        << before;
    EXPECT_NE(shown.compare(chosen, 13, "with bob\nbob\n"), 0) << shown.substr(chosen);
    EXPECT_EQ(shown.find("Continue offline", chosen), shown.rfind("Continue offline"))
        << "only the room's way to go on offline\n"
        << shown.substr(chosen);
  }
  at = Answer(menus, {{"2) Play", "2"}}, at);
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(at = menus.WaitFor("choose 1-", at), std::string::npos) << "the room's game\n" << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
  EXPECT_FALSE(std::filesystem::exists(alice.data() / "offline.save")) << "the room was played, not an offline game";
  EXPECT_TRUE(std::filesystem::exists(alice.data() / (room + ".save")));
}

// An account deleted on another device: the stored sign-in is refused at the next start, and the
// menus show nobody signed in, not the old name.
TEST(OnlineMenus, ARefusedStoredSignInLeavesNoNameBehind) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device zed(server, folder / "zed", "zed");
  ASSERT_EQ(zed.Register().exitCode, 0);
  const auto signedIn = nlohmann::json::parse(
      Post(server.url() + "auth/signin", "login=zed&password=" + zed.password(), ""), nullptr, false);
  ASSERT_TRUE(signedIn.contains("token")) << signedIn.dump();
  ASSERT_EQ(Post(server.url() + "account/delete", "confirm=1", signedIn.value("token", "")), "{}");

  PtyRun menus = MenusOf(server, zed);
  size_t at = Answer(menus, {{"1) New game", "1"}, {"3) Play with a friend", "3"}});
  ASSERT_NE(at, std::string::npos);
  at = menus.WaitFor("Sign in or create an account", at);
  ASSERT_NE(at, std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0);
  const std::string shown = menus.output().substr(at);
  EXPECT_EQ(shown.find("zed"), std::string::npos) << shown;
  EXPECT_FALSE(std::filesystem::exists(zed.data() / "credentials.bytes"));
  EXPECT_FALSE(std::filesystem::exists(zed.data() / "username.bytes"));
}

// "Continue offline" in Your games: the room's game opens in the game scene against the bot, with
// its save and its checkpoints now the offline game's.
TEST(OnlineMenus, ContinueOfflineOpensTheRoomsGameWithItsCheckpoints) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device alice(server, folder / "alice", "alice");
  Device bob(server, folder / "bob", "bob");
  ASSERT_EQ(alice.Register().exitCode, 0);
  ASSERT_EQ(bob.Register().exitCode, 0);
  const std::string room = PlayTwoLinesInARoom(alice, bob);
  ASSERT_FALSE(room.empty());
  // A checkpoint of the room, as a resumed room game makes one.
  std::filesystem::copy_file(alice.data() / (room + ".save"), alice.data() / (room + "_Night.checkpoint"));

  PtyRun menus = MenusOf(server, alice);
  size_t at = Answer(menus, {{"1) New game", "1"},
                             {"3) Play with a friend", "3"},
                             {"4) Your games", "4"},
                             {"1) bob (alice, bob)", "1"},
                             {"3) Continue offline", "3"}});
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(at = menus.WaitFor("— resumed —", at), std::string::npos) << "the game scene\n" << menus.output();
  ASSERT_NE(menus.WaitFor("choose 1-", at), std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
  EXPECT_TRUE(std::filesystem::exists(alice.data() / "offline.save"));
  EXPECT_TRUE(std::filesystem::exists(alice.data() / "offline_Night.checkpoint"));
  EXPECT_FALSE(std::filesystem::exists(alice.data() / (room + ".save")));
  EXPECT_FALSE(std::filesystem::exists(alice.data() / (room + "_Night.checkpoint")));
}

// The number the menus gave the control labelled `label` when they last showed it; empty when never.
std::string NumberOf(const std::string& output, const std::string& label) {
  const size_t at = output.rfind(") " + label);
  if (at == std::string::npos) return "";
  const size_t start = output.rfind("  ", at) + 2;
  return output.substr(start, at - start);
}

// A token of the player's, signed in through the server's own form.
std::string TokenOf(const GameServer& server, const Device& device) {
  const auto reply = nlohmann::json::parse(
      Post(server.url() + "auth/signin", "login=" + device.name() + "&password=" + device.password(), ""), nullptr,
      false);
  return reply.is_object() ? reply.value("token", "") : "";
}

// Typing part of a friend's name offers the friends whose names hold it; the one chosen fills the
// field and is the friend the invitation goes to.
TEST(OnlineMenus, AFriendsNameIsOfferedWhileTypedAndTheChosenFriendInvited) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device alice(server, folder / "alice", "alice");
  std::vector<Device> friends;
  for (const char* name : {"bob", "Bobby", "carl"}) friends.emplace_back(server, folder / name, name);
  ASSERT_EQ(alice.Register().exitCode, 0);
  for (const Device& other : friends) {
    ASSERT_EQ(other.Register().exitCode, 0);
    ASSERT_EQ(alice.Command({"friends", "add", other.name()}).exitCode, 0);
    ASSERT_EQ(other.Command({"friends", "accept", "alice"}).exitCode, 0);
  }

  PtyRun menus = MenusOf(server, alice);
  size_t at = Answer(menus, {{"1) New game", "1"}, {"3) Play with a friend", "3"}, {"1) Friends", "1"}});
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(at = menus.WaitFor("carl", at), std::string::npos) << "the friend list\n" << menus.output();
  at = menus.WaitFor("Find a friend to invite", at);
  ASSERT_NE(at, std::string::npos) << menus.output();
  // The field under the heading, once it is printed: read before, the last field shown is another.
  ASSERT_NE(at = menus.WaitFor("[] (type)", at), std::string::npos) << menus.output();
  const std::string fieldNumber = NumberOf(menus.output(), "[] (type)");
  ASSERT_FALSE(fieldNumber.empty()) << menus.output();
  menus.Type(fieldNumber + " bo");
  ASSERT_NE(at = menus.WaitFor("[bo] (type)", at), std::string::npos) << menus.output();
  // The suggestions come as a drop-down after the field.
  const std::string suggestions = std::to_string(std::stoi(fieldNumber) + 1);
  ASSERT_NE(at = menus.WaitFor(suggestions + ") - ", at), std::string::npos) << menus.output();
  menus.Type(suggestions);
  ASSERT_NE(at = menus.WaitFor("1) bob", at), std::string::npos) << menus.output();
  ASSERT_NE(menus.WaitFor("2) Bobby", at), std::string::npos) << menus.output();
  const std::string offered = menus.output().substr(at, menus.output().find("option", at) - at);
  EXPECT_EQ(offered.find("carl"), std::string::npos) << "carl's name does not hold \"bo\"\n" << offered;
  menus.Type("2");
  ASSERT_NE(at = menus.WaitFor("[Bobby] (type)", at), std::string::npos) << menus.output();

  // The chosen friend is the list's selection: Invite sends the invitation to Bobby. The character's
  // name is the field just before Invite.
  const std::string invite = NumberOf(menus.output(), "Invite");
  ASSERT_FALSE(invite.empty()) << menus.output();
  menus.Type(std::to_string(std::stoi(invite) - 1) + " Ada");
  ASSERT_NE(at = menus.WaitFor("[Ada] (type)", at), std::string::npos) << menus.output();
  menus.Type(invite);
  const std::string bobby = TokenOf(server, friends[1]);
  const std::string bob = TokenOf(server, friends[0]);
  ASSERT_TRUE(WaitFor([&] { return Post(server.url() + "invitations", "", bobby).find("alice") != std::string::npos; }))
      << Post(server.url() + "invitations", "", bobby) << "\n"
      << menus.output();
  EXPECT_EQ(Post(server.url() + "invitations", "", bob).find("alice"), std::string::npos);
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
}

// "Find a partner" in the new-game menu takes a signed-in player to the online menus, where the
// waiting room is entered.
TEST(OnlineMenus, FindAPartnerLeadsToTheWaitingRoom) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device alice(server, folder / "alice", "alice");
  ASSERT_EQ(alice.Register().exitCode, 0);

  PtyRun menus = MenusOf(server, alice);
  size_t at = Answer(menus, {{"1) New game", "1"}});
  ASSERT_NE(at = menus.WaitFor(") Find a partner", at), std::string::npos) << menus.output();
  menus.Type(NumberOf(menus.output(), "Find a partner"));
  ASSERT_NE(at = menus.WaitFor(") Sign out", at), std::string::npos) << "the online lobby\n" << menus.output();
  menus.Type(NumberOf(menus.output(), "Find a random partner"));
  ASSERT_NE(at = menus.WaitFor(") Enter the waiting room", at), std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
}

// "Continue offline" in the start menu's continue panel: the room becomes the offline game, after
// the player agrees to replace the offline game already saved; saying no keeps both.
TEST(OnlineMenus, TheStartMenuContinuesARoomOfflineOnceTheOldOfflineGameMayGo) {
  ScratchFolder folder;
  GameServer server(folder / "server");
  Device alice(server, folder / "alice", "alice");
  Device bob(server, folder / "bob", "bob");
  ASSERT_EQ(alice.Register().exitCode, 0);
  ASSERT_EQ(bob.Register().exitCode, 0);
  const std::string room = PlayTwoLinesInARoom(alice, bob);
  ASSERT_FALSE(room.empty());
  const std::string roomSave = ReadFile(alice.data() / (room + ".save"));
  const Outcome played = RunQuillmark(
      {"play", "--ui", "headless", "--choose", "0", "--resources", QM_RESOURCES, "--data-dir", alice.data().string()});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const std::string offlineSave = ReadFile(alice.data() / "offline.save");
  ASSERT_FALSE(offlineSave.empty());

  {
    PtyRun menus = MenusOf(server, alice);
    size_t at = Answer(menus, {{"2) Continue", "2"}});
    ASSERT_NE(at = menus.WaitFor(") bob (alice, bob)", at), std::string::npos) << menus.output();
    menus.Type(NumberOf(menus.output(), "bob (alice, bob)"));
    ASSERT_NE(at = menus.WaitFor(") Continue offline", at), std::string::npos) << menus.output();
    menus.Type(NumberOf(menus.output(), "Continue offline"));
    ASSERT_NE(at = menus.WaitFor("[y/n]", at), std::string::npos) << menus.output();
    menus.Type("n");
    ASSERT_NE(at = menus.WaitFor(") Continue offline", at), std::string::npos) << menus.output();
    menus.Type("q");
    EXPECT_EQ(menus.Wait(), 0) << menus.output();
  }
  EXPECT_EQ(ReadFile(alice.data() / "offline.save"), offlineSave);
  EXPECT_EQ(ReadFile(alice.data() / (room + ".save")), roomSave);

  PtyRun menus = MenusOf(server, alice);
  size_t at = Answer(menus, {{"2) Continue", "2"}});
  ASSERT_NE(at = menus.WaitFor(") bob (alice, bob)", at), std::string::npos) << menus.output();
  menus.Type(NumberOf(menus.output(), "bob (alice, bob)"));
  ASSERT_NE(at = menus.WaitFor(") Continue offline", at), std::string::npos) << menus.output();
  menus.Type(NumberOf(menus.output(), "Continue offline"));
  ASSERT_NE(at = menus.WaitFor("[y/n]", at), std::string::npos) << menus.output();
  menus.Type("y");
  ASSERT_NE(at = menus.WaitFor("— resumed —", at), std::string::npos) << "the game scene\n" << menus.output();
  ASSERT_NE(menus.WaitFor("choose 1-", at), std::string::npos) << menus.output();
  menus.Type("q");
  EXPECT_EQ(menus.Wait(), 0) << menus.output();
  EXPECT_FALSE(std::filesystem::exists(alice.data() / (room + ".save")));
  EXPECT_NE(ReadFile(alice.data() / "offline.save"), offlineSave) << "the room's game is the offline game";
  EXPECT_TRUE(WaitFor([&] {
    return Post(server.url() + "rooms", "", TokenOf(server, alice)).find(room) == std::string::npos;
  })) << "the room is left on the server";
}

}  // namespace

#endif
