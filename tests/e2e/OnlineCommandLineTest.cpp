// The command line of the online client: account, friends and play --online.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "support/CharacterNameCases.h"

namespace {

using namespace Quillmark::App;

// Hands argument lists straight to ParseCommandLine inside the test process and checks the result
// that comes back. An empty error marks a command line as accepted, so the tests look at the error
// before they read any option. Refused lines are matched by a part of their error text, accepted
// ones by the options they fill in, and character names by a table shared with the server's suite.
// The tests share no state and can run in any order.
struct Refused {
  // Begins with the command itself, or with an option as in the last row of the table; no program
  // name goes in front.
  std::vector<std::string> arguments;
  std::string message;  // part of the error text
};

class OnlineCommandLineRefused : public testing::TestWithParam<Refused> {};

// An accepted line fails here too, because nothing is found in an empty error. This needs a
// non-empty message in each row: an empty one would be found at position 0 and match whatever came
// back.
TEST_P(OnlineCommandLineRefused, WithAMessageSayingWhatIsWrong) {
  const auto result = ParseCommandLine(GetParam().arguments);
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << "got: " << result.error;
}

// GoogleTest numbers the cases by position from 0, so a row inserted in the middle renames those
// after it. The room id "../offline" matters because a room's save is named after its id: it would
// lead to "../offline.save", outside the data folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineCommandLineRefused,
    testing::Values(Refused{{"account"}, "account needs a sub-command"},
                    Refused{{"account", "login"}, "unknown account sub-command"},
                    Refused{{"account", "register", "--name", "ann"}, "needs --name NAME and --email EMAIL"},
                    Refused{{"account", "signin"}, "account signin needs --name"},
                    Refused{{"account", "signout", "--password-stdin"}, "--password-stdin belongs to account register"},
                    Refused{{"friends", "add"}, "friends add needs the other player's user name"},
                    Refused{{"friends", "remove", "bob"}, "unknown friends sub-command"},
                    Refused{{"friends", "list", "--online"}, "belong to play"},
                    Refused{{"account", "whoami", "--server", "a", "--server-url", "http://x/"}, "exclude each other"},
                    Refused{{"account", "whoami", "--server-url", "http://x/"}, "needs --server-secret-file"},
                    Refused{{"account", "whoami", "--server-url", "ftp://x/", "--server-secret-file", "s"},
                            "http:// or https://"},
                    Refused{{"account", "whoami", "--server-secret-file", "s"}, "goes with --server-url"},
                    Refused{{"play", "--online", "--ui", "headless", "--autoplay"}, "--online needs a way into a room"},
                    Refused{{"play", "--invite", "bob", "--ui", "headless", "--autoplay"}, "go with --online"},
                    Refused{{"play", "--online", "--invite", "bob", "--random"}, "excludes the other ways"},
                    Refused{{"play", "--online", "--room", "../offline"}, "--room expects a room id"},
                    Refused{{"play", "--online", "--random", "--password-stdin"}, "belong to the account commands"},
                    Refused{{"--online", "--random"}, "is an option of play"}));

TEST(OnlineCommandLine, TheWaysIntoARoomAndTheServerAreRead) {
  // No server is started and no file called "secret" is created, so parsing has to succeed without
  // either.
  const auto invite =
      ParseCommandLine({"play", "--online", "--invite", "bob", "--character", "Jo", "--ui", "headless", "--autoplay",
                        "--server-url", "http://127.0.0.1:9/", "--server-secret-file", "secret"});
  // ASSERT rather than EXPECT: a refusal ends the test with its error text instead of a string of
  // failed field checks.
  ASSERT_EQ(invite.error, "");
  EXPECT_TRUE(invite.options.online.online);
  EXPECT_EQ(invite.options.online.way, RoomWay::Invite);
  EXPECT_EQ(invite.options.online.invite, "bob");
  EXPECT_EQ(invite.options.online.character, "Jo");
  EXPECT_EQ(invite.options.online.server.url, "http://127.0.0.1:9/");
  EXPECT_EQ(invite.options.online.server.secretFile, std::filesystem::path("secret"));

  const auto room = ParseCommandLine({"play", "--online", "--room", "0f3a", "--server", "local"});
  ASSERT_EQ(room.error, "");
  EXPECT_EQ(room.options.online.way, RoomWay::Room);
  EXPECT_EQ(room.options.online.room, "0f3a");
  EXPECT_EQ(room.options.online.server.id, "local");

  // The friend is a positional argument, kept as typed even when it is an e-mail address. The
  // command is read at two levels, Friends and then FriendAdd.
  const auto add = ParseCommandLine({"friends", "add", "bob@example.org", "--data-dir", "d"});
  ASSERT_EQ(add.error, "");
  EXPECT_EQ(add.options.command, Command::Friends);
  EXPECT_EQ(add.options.online.command, OnlineCommand::FriendAdd);
  EXPECT_EQ(add.options.online.friendName, "bob@example.org");

  const auto signin = ParseCommandLine({"account", "signin", "--name", "ann", "--password-stdin"});
  ASSERT_EQ(signin.error, "");
  EXPECT_EQ(signin.options.online.command, OnlineCommand::SignIn);
  EXPECT_TRUE(signin.options.online.passwordStdin);
}

// The game holds --character to the server's rule (the same table as the server's suite), and says
// which character is wrong without printing it.
TEST(OnlineCommandLine, ACharacterNameIsTakenExactlyWhenTheServerWouldTakeIt) {
  // A valid name must come back byte for byte, so trimming or normalising it would fail.
  for (const auto& c : Quillmark::Testing::CharacterNameCases()) {
    const auto result = ParseCommandLine({"play", "--online", "--random", "--character", c.name});
    if (c.valid) {
      EXPECT_EQ(result.error, "") << c.why;
      EXPECT_EQ(result.options.online.character, c.name) << c.why;
    } else {
      EXPECT_NE(result.error, "") << c.why;
    }
  }
  struct Said {
    std::string name;
    std::string problem;
  };
  // Positions count characters from 1, not bytes: "evil" takes 1 to 4, which puts the three-byte
  // U+202E at 5. A lone \xC3 opens a two-byte sequence that never ends. Take care when editing the
  // escapes, as a hex digit right after one would be read as part of it.
  for (const Said& s : std::vector<Said>{
           {"evil\xE2\x80\xAEgnp", "U+202E (character 5) is a control or invisible format character"},
           {"Ada\xE2\x80\x8D", "U+200D (character 4) joins nothing"},
           {std::string(65, 'a'), "it is 65 characters long, 64 at most"},
           {"  ", "it is blank"},
           {"Ada\xC3", "not well-formed UTF-8"},
       }) {
    const std::string error = ParseCommandLine({"play", "--online", "--random", "--character", s.name}).error;
    EXPECT_NE(error.find("--character: not a name the partner can be shown: "), std::string::npos) << error;
    EXPECT_NE(error.find(s.problem), std::string::npos) << error;
    // Looks for the raw bytes, which would reorder the text after them on a terminal; the
    // spelled-out "U+202E" is allowed.
    EXPECT_EQ(error.find("\xE2\x80\xAE"), std::string::npos) << "the override itself is not printed";
  }
}

}  // namespace
