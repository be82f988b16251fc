/*
 * Checks how command-line arguments become options or an error text. Most of it calls the parser
 * directly, which returns its result with an error string that is empty on success, so no process
 * is needed. A table of refused inputs covers the messages, single tests cover the accepted forms
 * and defaults, and the last test runs the real executable to check its exit codes and output
 * streams.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "e2e/Run.h"

namespace {

using namespace Quillmark::App;

struct BadCase {
  std::vector<std::string> arguments;
  // Only a fragment is compared, so the rest of the wording can change without breaking the case.
  std::string message;  // part of the error text
};

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithAMessageNamingTheValue) {
  // An accepted command line has an empty error, in which no fragment is found, so a case that is
  // wrongly accepted fails here too.
  const auto result = ParseCommandLine(GetParam().arguments);
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
}

// Every row becomes a test of its own. The rows cover values out of range (player 32 and -2, a
// seed beyond 32 bits), numbers with something left over ("7x"), empty items in a list ("0,,1" and
// "1,"), options that do not fit the chosen front end, and story paths that leave the resource
// root. In the last three rows an option name stands where a value belongs: it must be reported as
// a missing value, not swallowed as a folder or an address.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(
        BadCase{{"fly"}, "unknown command \"fly\""}, BadCase{{"play", "--fast"}, "unknown option \"--fast\""},
        BadCase{{"play", "--ui"}, "option --ui needs a value"}, BadCase{{"play", "--ui", "web"}, "not \"web\""},
        BadCase{{"play", "--player", "two"}, "--player expects"}, BadCase{{"play", "--player", "32"}, "not \"32\""},
        BadCase{{"play", "--player", "-2"}, "not \"-2\""},
        BadCase{{"play", "--seed", "7x"}, "--seed expects a whole number"},
        BadCase{{"play", "--seed", "99999999999"}, "--seed expects"},
        BadCase{{"play", "--ui", "headless", "--choose", "0,,1"}, "not \"0,,1\""},
        BadCase{{"play", "--ui", "headless", "--choose", "1,"}, "--choose expects"},
        BadCase{{"play", "--ui", "headless", "--choose", "-1"}, "--choose expects"},
        BadCase{{"play", "--ui", "headless", "--choose", "0", "--autoplay"}, "exclude each other"},
        BadCase{{"play", "--autoplay"}, "use it with --ui headless"},
        BadCase{{"play", "--ui", "headless"}, "give --choose LIST or --autoplay"},
        BadCase{{"play", "--answer", "maybe"}, "--answer expects yes or no"},
        BadCase{{"play", "--ui", "offscreen", "--autoplay"}, "needs --screenshots DIR"},
        BadCase{{"play", "--ui", "offscreen", "--screenshots", "s"}, "give --choose LIST or --autoplay"},
        BadCase{{"play", "--ui", "headless", "--autoplay", "--screenshots", "s"}, "use it with --ui offscreen"},
        BadCase{{"play", "--story", "../../etc/passwd"}, "inside the resource root"},
        BadCase{{"play", "--story", "/etc/passwd"}, "inside the resource root"},
        BadCase{{"play", "--story", "Demo//Night"}, "inside the resource root"},
        BadCase{{"play", "--pace", "slow"}, "--pace expects real or tap"},
        BadCase{{"play", "--ui", "headless", "--autoplay", "--pace", "tap"}, "--pace is for the terminal"},
        BadCase{{"play", "--ui", "window", "--quiet-scenery"}, "--quiet-scenery is for the terminal"},
        BadCase{{"--new"}, "--new is an option of play"}, BadCase{{"quicktest"}, "quicktest needs a story file"},
        BadCase{{"quicktest", "Demo/../../x"}, "inside the resource root"},
        BadCase{{"quicktest", "Demo/Night", "Demo/Dawn"}, "one story file"},
        BadCase{{"play", "--data-dir", "--new"}, "option --data-dir needs a value, not the option --new"},
        BadCase{{"--data-dir", "--lang", "French"}, "option --data-dir needs a value, not the option --lang"},
        BadCase{{"--server-url", "--data-dir", "d"}, "option --server-url needs a value, not the option --data-dir"}));

// The values -1 and -7 begin with a dash and are still read as values, unlike a following option
// name such as --new. The choices keep the order in which they were given.
TEST(CommandLine, ReadsEveryOptionOfPlay) {
  const auto result =
      ParseCommandLine({"play",   "--ui",     "headless",    "--story",      "Demo/Dawn",  "--player", "-1",
                        "--lang", "French",   "--resources", "res",          "--data-dir", "data",     "--seed",
                        "-7",     "--choose", "0,2,1",       "--transcript", "t.txt",      "--answer", "no"});
  ASSERT_EQ(result.error, "");
  const CommandLine& o = result.options;
  EXPECT_EQ(o.command, Command::Play);
  EXPECT_EQ(o.frontend, Frontend::Headless);
  EXPECT_EQ(o.story, "Demo/Dawn");
  EXPECT_EQ(o.player, -1);
  EXPECT_EQ(o.lang, "French");
  EXPECT_EQ(o.resources, "res");
  EXPECT_EQ(o.dataDir, std::filesystem::path("data"));
  EXPECT_EQ(o.seed, -7);
  EXPECT_EQ(o.choose, (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(o.transcript, std::filesystem::path("t.txt"));
  EXPECT_FALSE(o.answerYes);
}

TEST(CommandLine, TheMenusAreTheDefaultCommandAndHelpNeedsNothingElse) {
  const auto bare = ParseCommandLine({});
  EXPECT_EQ(bare.error, "");
  EXPECT_EQ(bare.options.command, Command::Menus);
  EXPECT_EQ(bare.options.frontend, Frontend::Terminal);
  // With play, the headless front end is refused unless choices or autoplay are given. Asking for
  // help must not run into such a check.
  const auto help = ParseCommandLine({"--ui", "headless", "--help"});
  EXPECT_EQ(help.error, "");
  EXPECT_TRUE(help.options.help);
}

TEST(CommandLine, ReadsTheTerminalsOptionsAndTheStoriesCommand) {
  const auto play = ParseCommandLine({"play", "--new", "--pace", "tap", "--quiet-scenery"});
  ASSERT_EQ(play.error, "");
  EXPECT_TRUE(play.options.newGame);
  EXPECT_EQ(play.options.pace, Pace::Tap);
  EXPECT_TRUE(play.options.quietScenery);
  // Without the options, a game is not started anew and the pace is real time.
  const auto defaults = ParseCommandLine({"play"});
  EXPECT_FALSE(defaults.options.newGame);
  EXPECT_EQ(defaults.options.pace, Pace::RealTime);
  const auto stories = ParseCommandLine({"stories", "--resources", "res"});
  ASSERT_EQ(stories.error, "");
  EXPECT_EQ(stories.options.command, Command::Stories);
  EXPECT_EQ(stories.options.resources, "res");
  // The error for an unknown command also lists the known ones, so a new command has to appear in
  // that text.
  EXPECT_NE(ParseCommandLine({"fly"}).error.find("play, quicktest, stories"), std::string::npos);
}

// The story file is given as a bare argument after the command, and options may follow it.
TEST(CommandLine, QuickTestTakesOneStoryFile) {
  const auto result = ParseCommandLine({"quicktest", "Demo/Night", "--resources", "res"});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.command, Command::QuickTest);
  EXPECT_EQ(result.options.quickTestFile, "Demo/Night");
}

// The executable prints the parser's message with the usage, and exits with 2 before touching
// anything; --help exits with 0.
TEST(CommandLineExecutable, BadValueFailsWithTheMessageAndUsage) {
  // A refused value is reported on the error stream together with the usage, while help that was
  // asked for goes to standard output.
  const auto run = E2e::RunQuillmark({"play", "--seed", "soon"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("quillmark: --seed expects a whole number (32-bit), not \"soon\""), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("usage: quillmark play"), std::string::npos);
  const auto help = E2e::RunQuillmark({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("quillmark quicktest FILE"), std::string::npos);
}

}  // namespace
