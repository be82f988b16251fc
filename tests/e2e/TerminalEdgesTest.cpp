// The terminal's rough edges, played as a person or a script would: what stays on the screen, what
// ends a run, how prompts read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/TerminalText.h"
#include "e2e/Fixture.h"
#include "e2e/Pty.h"
#include "e2e/Run.h"

namespace {

using E2e::FixtureRoot;
using E2e::Quote;
using E2e::ReadFile;
using E2e::ScratchFolder;

// Skipping the partner's typing with Enter takes the cue away: the screen keeps the conversation,
// not "… is typing…" lines.
TEST(TerminalEdges, TheTypingCueNeverStaysOnTheScreen) {
  ScratchFolder folder;
  E2e::PtyRun game({QM_QUILLMARK, "play", "--resources", QM_RESOURCES, "--data-dir", (folder / "data").string()});
  ASSERT_NE(game.WaitFor("choose 1-"), std::string::npos) << game.output();
  game.Type("1");
  size_t from = 0;
  for (int cues = 0; cues < 3; ++cues) {
    const size_t cue = game.WaitFor("is typing", from);
    if (cue == std::string::npos) break;
    game.Type("");
    from = cue + 1;
  }
  ASSERT_NE(game.WaitFor("choose 1-", from), std::string::npos) << game.output();
  game.Type("q");
  EXPECT_EQ(game.Wait(), 0);
  auto lines = E2e::ScreenLines(game.output());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_FALSE(lines.empty());
  lines.pop_back();  // where the prompt stood when q was typed
  for (const std::string& line : lines) EXPECT_EQ(line.find("is typing"), std::string::npos) << game.output();
}

// One line offered, then the end.
constexpr const char* s_shortStory = R"(file: Fixture/Short
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [only]
  - id: only
    input: true
    players: [0]
    skin: Cop
    text: "The only line, long enough to be wrapped on a narrow screen at a word and never in the middle of one."
    effects: [{effect: LaunchEnding}]
)";

// A script answering every prompt with "1" plays the story to its end, and that ends the run: the
// answer to "Play again?" is neither yes nor no, and a pipe will never say better.
TEST(TerminalEdges, ScriptedInputThatNeverEndsStillEndsTheRunAfterTheStory) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("short", s_shortStory), "");
  const std::string command = "yes 1 | timeout -s KILL 120 " + Quote(QM_QUILLMARK) +
                              " play --pace tap --story Fixture/Short --resources " + Quote(root.path().string()) +
                              " --data-dir " + Quote((folder / "data").string()) + " >" +
                              Quote((folder / "out").string()) + " 2>&1";
  const int status = std::system(("COLUMNS=40 sh -c " + Quote(command)).c_str());
  const std::string out = ReadFile(folder / "out");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_NE(out.find("— The End —"), std::string::npos) << out;
  const size_t asked = out.find("Play again?");
  EXPECT_NE(asked, std::string::npos) << out;
  EXPECT_EQ(out.find("Play again?", asked + 1), std::string::npos) << "asked once\n" << out;
  for (const std::string& line : E2e::Lines(out))
    EXPECT_LE(Quillmark::App::DisplayLength(line), 40u) << "every line within the screen: " << line << "\n" << out;
  EXPECT_NE(out.find("  1) The only line, long enough to be\n     wrapped"), std::string::npos)
      << "wrapped at a word, under its text\n"
      << out;
}

// A menu of one control asks for that one: "choose 1", not "choose 1-1".
TEST(TerminalEdges, AMenuOfOneControlAsksForThatOne) {
  ScratchFolder folder;
  const auto run =
      E2e::RunQuillmark({"--lang", "english", "--resources", QM_RESOURCES, "--data-dir", (folder / "data").string()},
                        E2e::RunOptions().Environment("COLUMNS=80").Typing("3\nx\n1\n4\n").ErrorsInOut());
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string out = run.out;
  EXPECT_NE(out.find("choose 1 (q quits) > "), std::string::npos) << out;
  EXPECT_NE(out.find("1, or q > "), std::string::npos) << out;
  EXPECT_EQ(out.find("1-1"), std::string::npos) << out;
  EXPECT_EQ(out.find("1 to 1"), std::string::npos) << out;
}

// An option's value never starts with "--": nothing is made of the option taken for a value.
TEST(TerminalEdges, AnOptionIsNeverTakenForTheValueOfAnother) {
  ScratchFolder folder;
  const std::string command =
      "cd " + Quote((folder / "").string()) + " && " + Quote(QM_QUILLMARK) + " play --data-dir --new >out 2>err";
  std::filesystem::create_directories(folder / "");
  const int status = std::system(("sh -c " + Quote(command)).c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  EXPECT_NE(ReadFile(folder / "err").find("option --data-dir needs a value, not the option --new"), std::string::npos)
      << ReadFile(folder / "err");
  EXPECT_FALSE(std::filesystem::exists(folder / "--new"));
}

}  // namespace
