// The end of a story leads somewhere: through the terminal menus, a finished game continued shows
// its end at once, and the end offers a new game or the start menu; the program goes on either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/Pty.h"
#include "e2e/Run.h"

namespace {

using E2e::ReadFile;

class EndJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto game = E2e::RunQuillmark({"play", "--ui", "headless", "--autoplay", "--seed", "7", "--resources",
                                         QM_RESOURCES, "--data-dir", Data().string()});
    ASSERT_EQ(game.exitCode, 0) << game.err;
  }

  // `quillmark` with no command and the typed lines; the output of the run.
  std::string Menus(const std::string& typed) {
    const auto run =
        E2e::RunQuillmark({"--lang", "English", "--resources", QM_RESOURCES, "--data-dir", Data().string()},
                          E2e::RunOptions().Environment("COLUMNS=80").Typing(typed));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.out;
  }
  std::filesystem::path Data() const { return folder / "data"; }

  E2e::ScratchFolder folder;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(EndJourney, AFinishedGameContinuedShowsItsEndAndLeadsBackToTheMenu) {
  // Continue, then Main menu at the end, then Quit from the menu the end led back to.
  const std::string out = Menus("2\n1\n2\n5\n");
  const size_t resumed = out.find("— resumed —");
  const size_t end = out.find("— The End —");
  ASSERT_NE(resumed, std::string::npos) << out;
  ASSERT_NE(end, std::string::npos) << "the end is shown again\n" << out;
  // Nothing of the last turn is asked again: no prompt between the resumed game and its end.
  EXPECT_EQ(out.substr(resumed, end - resumed).find("choose 1-"), std::string::npos) << out;
  const size_t choice = out.find("1) Play again   2) Main menu", end);
  ASSERT_NE(choice, std::string::npos) << out;
  EXPECT_NE(out.find("  1) New game", choice), std::string::npos) << "back in the start menu\n" << out;
}

// A finished game continued from the menus in a player's terminal, where the conversation plays at
// reading pace, shows its end at once, the screen it was left on: the last turn is not played again,
// nobody is seen typing its lines. So it does again after "Play again" began a new game that was
// quit before its first turn was saved: the finished game comes back as it was left.
TEST_F(EndJourney, AFinishedGameContinuedInATerminalShowsItsEndAtOnce) {
  // The game of seed 6 ends with a turn in which the Lantern and the recruit speak.
  std::filesystem::remove_all(Data());
  const auto finished = E2e::RunQuillmark({"play", "--ui", "headless", "--autoplay", "--seed", "6", "--resources",
                                           QM_RESOURCES, "--data-dir", Data().string()});
  ASSERT_EQ(finished.exitCode, 0) << finished.err;
  for (const bool playAgain : {true, false}) {
    SCOPED_TRACE(playAgain ? "continued, then a new game begun and quit" : "continued after the new game was quit");
    E2e::PtyRun game({QM_QUILLMARK, "--lang", "English", "--resources", QM_RESOURCES, "--data-dir", Data().string()},
                     {"SDL_AUDIODRIVER=dummy"});
    ASSERT_NE(game.WaitFor("choose 1-5"), std::string::npos) << game.output();
    game.Type("2");
    const size_t panel = game.WaitFor("choose 1-2");
    ASSERT_NE(panel, std::string::npos) << game.output();
    game.Type("1");
    const size_t end = game.WaitFor("1) Play again   2) Main menu", panel);
    ASSERT_NE(end, std::string::npos) << game.output();
    const size_t resumed = game.output().find("— resumed —", panel);
    ASSERT_NE(resumed, std::string::npos) << game.output();
    const std::string shown = game.output().substr(resumed, end - resumed);
    EXPECT_EQ(shown.find("is typing"), std::string::npos) << "the last turn was played again\n" << game.output();
    EXPECT_NE(shown.find("Ending:"), std::string::npos) << "the last turn as it was shown\n" << game.output();
    EXPECT_NE(shown.find("— The End —"), std::string::npos) << game.output();
    if (playAgain) {
      game.Type("1");
      ASSERT_NE(game.WaitFor("choose 1-", end + 1), std::string::npos) << "the new game's first offer\n"
                                                                       << game.output();
      game.Type("q");
    } else {
      game.Type("2");
      ASSERT_NE(game.WaitFor("  1) New game", end), std::string::npos) << game.output();
      game.Type("5");
    }
    EXPECT_EQ(game.Wait(), 0) << game.output();
  }
}

TEST_F(EndJourney, PlayAgainStartsANewGameOfTheStory) {
  const std::string out = Menus("2\n1\n1\nq\n");
  const size_t choice = out.find("1) Play again   2) Main menu");
  ASSERT_NE(choice, std::string::npos) << out;
  EXPECT_NE(out.find("You are the old cop.", choice), std::string::npos) << "a new game opens\n" << out;
  EXPECT_EQ(Count(out, "— resumed —"), 1u) << "the new game is not the old one continued\n" << out;
  // Quit before its first turn, the new game leaves the finished one as it was.
  EXPECT_TRUE(std::filesystem::exists(Data() / "offline.save"));
}

}  // namespace
