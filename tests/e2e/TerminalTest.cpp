#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include "e2e/Pty.h"
#include "e2e/Run.h"

namespace {

using E2e::Quote;
using E2e::ReadFile;
using E2e::ScratchFolder;

// Runs a shell script around the executable, $Q standing for it; returns the script's exit status.
int RunScript(const ScratchFolder& folder, const std::string& script) {
  const std::string command = "Q=" + Quote(QM_QUILLMARK) + " R=" + Quote(QM_RESOURCES) +
                              " D=" + Quote((folder / "data").string()) + " COLUMNS=80; " + script + " >" +
                              Quote((folder / "out").string()) + " 2>" + Quote((folder / "err").string());
  const int status = std::system(("sh -c " + Quote(command)).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In tap mode typed-ahead lines wait for what they answer: taps, the first offered line, a tap
// after the reply, then q.
TEST(Terminal, PlaysFromTypedLinesAndKeepsTheSave) {
  ScratchFolder folder;
  ASSERT_EQ(RunScript(folder, "printf '\\n\\n1\\n\\nq\\n' | $Q play --pace tap --resources \"$R\" --data-dir \"$D\""),
            0)
      << ReadFile(folder / "err");
  const std::string out = ReadFile(folder / "out");
  EXPECT_NE(out.find("  1) "), std::string::npos) << out;
  EXPECT_NE(out.find("choose 1-"), std::string::npos) << out;
  EXPECT_NE(out.find("You are the old cop."), std::string::npos) << out;
  EXPECT_NE(out.find("— Lantern Street —"), std::string::npos) << "the place by its name, not its path\n" << out;
  EXPECT_NE(out.find("The narrator\n"), std::string::npos) << "who speaks stands above the message\n" << out;
  EXPECT_EQ(out.find("Backgrounds/"), std::string::npos) << out;
  // The local player's line stands on the right of an 80-column screen.
  const auto lines = E2e::Lines(out);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with(std::string(20, ' ')) && line.find_first_not_of(' ') != std::string::npos;
  })) << out;
  EXPECT_EQ(out.find("\033["), std::string::npos) << "no styles when the output is not a terminal";
  EXPECT_TRUE(std::filesystem::exists(folder / "data/offline.save"));
}

TEST(Terminal, CtrlCEndsCleanlyWithTheSaveIntact) {
  ScratchFolder folder;
  // One turn is played and saved; the input stays open, then SIGINT arrives.
  const int status = RunScript(folder,
                               "{ printf '\\n\\n1\\n'; sleep 4; } | $Q play --pace tap --resources \"$R\" "
                               "--data-dir \"$D\" & "
                               "sleep 2; kill -INT $!; wait $!");
  EXPECT_EQ(status, 0) << ReadFile(folder / "err");
  const auto save = folder / "data/offline.save";
  ASSERT_TRUE(std::filesystem::exists(save));
  const std::string saved = ReadFile(save);
  EXPECT_FALSE(std::filesystem::exists(folder / "data/Tmp")) << "the temporary folder is removed at exit";

  // The save resumes: a headless run goes on from it.
  const auto resumed = E2e::RunQuillmark({"play", "--ui", "headless", "--choose", "0", "--resources", QM_RESOURCES,
                                          "--data-dir", (folder / "data").string()});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_NE(ReadFile(save), saved) << "the resumed run played and saved one more turn";
}

// Input that never pauses leaves the frame loop running: SIGTERM ends the run as a clean stop and
// the save it leaves goes on in the next run. The outer timeout only keeps a hang from stalling CI.
TEST(Terminal, NeverPausingInputStillStopsOnSigtermWithASaveThatLoads) {
  ScratchFolder folder;
  // Once a turn is saved, with the input still pouring in, SIGTERM arrives.
  const int status =
      RunScript(folder,
                "yes 1 | timeout -s KILL 120 $Q play --ui terminal --resources \"$R\" --data-dir \"$D\" & "
                "pid=$!; i=0; while [ ! -f \"$D/offline.save\" ] && [ $i -lt 600 ]; do sleep 0.1; "
                "i=$((i+1)); done; sleep 1; kill -TERM $pid; wait $pid");
  EXPECT_EQ(status, 0) << ReadFile(folder / "err");
  ASSERT_TRUE(std::filesystem::exists(folder / "data/offline.save"));
  const auto resumed = E2e::RunQuillmark({"play", "--ui", "headless", "--choose", "0", "--resources", QM_RESOURCES,
                                          "--data-dir", (folder / "data").string()});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
}

// Closing the terminal the game runs in hangs it up: it stops as on SIGTERM, saved, its temporary
// folder removed, with a clean exit.
TEST(Terminal, ClosingTheTerminalEndsTheRunCleanlyWithTheSaveIntact) {
  ScratchFolder folder;
  const auto data = folder / "data";
  E2e::PtyRun game({QM_QUILLMARK, "play", "--pace", "tap", "--resources", QM_RESOURCES, "--data-dir", data.string()});
  size_t at = 0;
  for (int taps = 0; taps < 10 && (at = game.WaitFor("choose 1-", 0, std::chrono::seconds(5))) == std::string::npos;
       ++taps)
    game.Type("");
  ASSERT_NE(at, std::string::npos) << game.output();
  game.Type("1");
  ASSERT_TRUE(E2e::WaitFor([&] { return std::filesystem::exists(data / "offline.save"); })) << game.output();
  const std::string saved = ReadFile(data / "offline.save");
  game.CloseTerminal();
  EXPECT_EQ(game.Wait(), 0);
  EXPECT_EQ(ReadFile(data / "offline.save"), saved);
  EXPECT_FALSE(std::filesystem::exists(data / "Tmp")) << "the temporary folder is removed at exit";
  const auto resumed = E2e::RunQuillmark(
      {"play", "--ui", "headless", "--choose", "0", "--resources", QM_RESOURCES, "--data-dir", data.string()});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
}

// By default the conversation runs by itself: after the player's one choice the partner's reply and
// the narration come without any Enter, and no wait asks for one.
TEST(Terminal, InRealTimeTheConversationGoesOnWithoutEnter) {
  ScratchFolder folder;
  const auto out = folder / "out";
  // The input stays open, held by a sleeper the test ends; nothing keeps the test's own output.
  const std::string sleeper = (folder / "sleeper").string();
  const std::string command = "sh -c 'echo $$ >" + sleeper + "; printf \"1\\n\"; exec sleep 120' 2>/dev/null | " +
                              Quote(QM_QUILLMARK) + " play --resources " + Quote(QM_RESOURCES) + " --data-dir " +
                              Quote((folder / "data").string()) + " >" + Quote(out.string()) + " 2>&1 & echo $! >" +
                              Quote((folder / "pid").string());
  ASSERT_EQ(std::system(("sh -c " + Quote(command)).c_str()), 0);
  const auto arrived = [&] { return ReadFile(out).find("The recruit\n") != std::string::npos; };
  for (int tries = 0; tries < 600 && !arrived(); ++tries) ::usleep(100'000);
  const int pid = std::atoi(ReadFile(folder / "pid").c_str());
  if (pid > 0) ::kill(pid, SIGTERM);
  for (int tries = 0; tries < 300 && pid > 0 && ::kill(pid, 0) == 0; ++tries) ::usleep(100'000);
  if (const int sleeping = std::atoi(ReadFile(sleeper).c_str()); sleeping > 0) ::kill(sleeping, SIGTERM);
  const std::string text = ReadFile(out);
  EXPECT_TRUE(arrived()) << text;
  EXPECT_EQ(text.find("[Enter]"), std::string::npos) << text;
}

// A resumed game shows the conversation so far at once, with its speakers, then where the story
// stands, before the story goes on.
TEST(Terminal, AResumedGameShowsItsConversationThenThePlaceItStandsIn) {
  ScratchFolder folder;
  const auto played = E2e::RunQuillmark({"play", "--ui", "headless", "--seed", "1", "--choose", "0,0,0,0",
                                         "--resources", QM_RESOURCES, "--data-dir", (folder / "data").string()});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  ASSERT_EQ(RunScript(folder, "printf 'q\\n' | { sleep 2; cat; } | $Q play --resources \"$R\" --data-dir \"$D\""), 0)
      << ReadFile(folder / "err");
  const std::string out = ReadFile(folder / "out");
  const size_t history = out.find("The recruit\n");
  const size_t resumed = out.find("— resumed —\n\n");
  ASSERT_NE(resumed, std::string::npos) << out;
  EXPECT_LT(history, resumed) << out;
  const std::string next = E2e::Lines(out.substr(resumed)).at(2);
  EXPECT_TRUE(next.starts_with("— ") && next.ends_with(" —")) << "the place after the history: " << next;
}

// While the story is on screen the standard error goes to the log, but an error that ends the run
// is still printed where the player sees it.
TEST(Terminal, AnErrorThatEndsTheRunIsPrintedOnTheStandardError) {
  ScratchFolder folder;
  EXPECT_EQ(RunScript(folder, "printf '' | $Q play --story Nope/Story --resources \"$R\" --data-dir \"$D\""), 1);
  EXPECT_NE(ReadFile(folder / "err").find("quillmark: story \"Nope/Story\" is not in the resource root"),
            std::string::npos)
      << ReadFile(folder / "err");
}

}  // namespace
