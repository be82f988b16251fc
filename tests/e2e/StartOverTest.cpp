// Starting over and choosing a story from the command line: --new, a save of another story, a
// player the story has no place for, the list of stories.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/Run.h"

namespace {

using E2e::Outcome;
using E2e::ReadFile;
using E2e::ScratchFolder;

// Every run given the same folder shares its data directory, so a later run finds the save an
// earlier one left. The tests rely on this to chain runs; the extra options go after the common
// ones.
Outcome Headless(const ScratchFolder& folder, std::vector<std::string> extra) {
  std::vector<std::string> arguments = {
      "play", "--ui", "headless", "--resources", QM_RESOURCES, "--data-dir", (folder / "data").string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return E2e::RunQuillmark(arguments);
}

// Reduces a transcript to its opening line, which is enough to tell a new game from a resumed one.
// A file without lines gives an empty string.
std::string FirstLine(const std::filesystem::path& file) {
  const auto lines = E2e::Lines(ReadFile(file));
  return lines.empty() ? std::string() : lines.front();
}

// GoogleTest builds a fresh fixture for each test, so each starts from its own folder holding a
// save of three choices and new.txt, the transcript every later opening is compared with.
class StartOver : public testing::Test {
 protected:
  void SetUp() override {
    // A game three turns in, and how a new game begins.
    const Outcome played = Headless(folder, {"--choose", "0,0,0", "--transcript", (folder / "new.txt").string()});
    // A fatal failure here also keeps the test body from running, so no test goes on without the
    // save it builds upon.
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_TRUE(std::filesystem::exists(save));
  }

  // Must stay declared before the two paths: members are initialised in order of declaration, and
  // both paths are made from it.
  ScratchFolder folder;
  std::filesystem::path save = folder / "data/offline.save";
  std::filesystem::path backup = folder / "data/offline.save.bak";
};

TEST_F(StartOver, NewStartsFromTheBeginningAndDropsTheOldSaveOnceTheNewOneIsWritten) {
  // This run writes to the save too, so the --new run that follows replaces a game four choices
  // in, not three.
  const Outcome resumed = Headless(folder, {"--choose", "0", "--transcript", (folder / "resumed.txt").string()});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_NE(FirstLine(folder / "resumed.txt"), FirstLine(folder / "new.txt")) << "without --new the game goes on";

  const Outcome restarted =
      Headless(folder, {"--new", "--choose", "0", "--transcript", (folder / "again.txt").string()});
  ASSERT_EQ(restarted.exitCode, 0) << restarted.err;
  // Matching new.txt shows that the story began again; the line from the resumed run above had to
  // differ from it.
  EXPECT_EQ(FirstLine(folder / "again.txt"), FirstLine(folder / "new.txt"));
  EXPECT_TRUE(std::filesystem::exists(save));
  EXPECT_FALSE(std::filesystem::exists(backup)) << "the new game has its own save: the old one goes";
}

TEST_F(StartOver, ABackupLeftAloneIsTheGameToGoOnWith) {
  // A run with --new that ended before the new game's first save leaves only the backup.
  std::filesystem::rename(save, backup);
  // No --new is given and offline.save is gone, so an opening unlike new.txt can come from nothing
  // but the backup. The checks after it expect the game back under its usual name, with no backup
  // beside it.
  const Outcome resumed = Headless(folder, {"--choose", "0", "--transcript", (folder / "resumed.txt").string()});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  EXPECT_NE(FirstLine(folder / "resumed.txt"), FirstLine(folder / "new.txt")) << "the old game came back";
  EXPECT_TRUE(std::filesystem::exists(save));
  EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST_F(StartOver, ASaveOfAnotherStoryIsNeverReplacedUnasked) {
  // The whole content is kept for comparison, as a save that was rewritten would still pass a test
  // for existence.
  const std::string before = ReadFile(save);
  const Outcome refused = Headless(folder, {"--story", "Kinematics/Rooftop", "--autoplay"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("is of Demo/Night, not Kinematics/Rooftop: give --new"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile(save), before) << "the refused run left the save as it was";

  // Another file of the same story is the same game.
  EXPECT_EQ(Headless(folder, {"--story", "Demo/Dawn", "--choose", "0"}).exitCode, 0);

  // The same story refused above is accepted once --new is given; --autoplay then plays it without
  // a list of choices.
  const Outcome replaced = Headless(folder, {"--story", "Kinematics/Rooftop", "--new", "--autoplay"});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
}

TEST_F(StartOver, TheTerminalAsksAboutAnotherStorysSave) {
  // Filled anew by each call of run, with the error output merged in, so the checks after a call
  // see that run alone.
  std::string out;  // of the last run
  const auto run = [&](const std::string& answers) {
    const auto played = E2e::RunQuillmark({"play", "--pace", "tap", "--story", "Kinematics/Rooftop", "--resources",
                                           QM_RESOURCES, "--data-dir", (folder / "data").string()},
                                          E2e::RunOptions().Typing(answers).ErrorsInOut());
    out = played.out;
    return played.exitCode;
  };
  const std::string before = ReadFile(save);
  // "maybe" is neither yes nor no, so the question has to stand until "n" declines it; "q" then
  // leaves the resumed game.
  ASSERT_EQ(run("maybe\nn\nq\n"), 0) << out;
  EXPECT_NE(out.find("A game of Demo/Night is saved. Start Kinematics/Rooftop instead?"), std::string::npos) << out;
  EXPECT_NE(out.find("The saved game of Demo/Night goes on."), std::string::npos) << out;
  EXPECT_EQ(ReadFile(save), before) << "the saved game was resumed and quit at once";

  ASSERT_EQ(run("y\nq\n"), 0) << out;
  // "goes on" is part of the message printed after "n", so its absence shows that "y" took the
  // other branch.
  EXPECT_EQ(out.find("goes on"), std::string::npos) << out;
  // Either file will do, because quitting at once may come before the new game's first save, when
  // the old game exists as the backup alone.
  EXPECT_TRUE(std::filesystem::exists(save) || std::filesystem::exists(backup))
      << "the old game is kept until the new one is saved";
}

// Demo/Night has two players, numbered from 0, so 2 is the first index past the end and 1 the last
// one allowed.
TEST(Player, AnIndexTheStoryHasNoPlaceForIsRefused) {
  ScratchFolder folder;
  const Outcome refused = Headless(folder, {"--player", "2", "--autoplay"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("--player 2 is not a player of Demo/Night: its players are 0 to 1"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "data/offline.save")) << "nothing was played";
  EXPECT_EQ(Headless(folder, {"--player", "1", "--choose", "0"}).exitCode, 0);
  // --new is needed as the run before left a save in this folder. The index -1 is accepted
  // although it lies outside the 0 to 1 named in the refusal.
  EXPECT_EQ(Headless(folder, {"--new", "--player", "-1", "--choose", "0"}).exitCode, 0);
}

TEST(Stories, ListsEachStoryFileWithItsPlayersAndLanguages) {
  const Outcome listed = E2e::RunQuillmark({"stories", "--resources", QM_RESOURCES});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  const auto lines = E2e::Lines(listed.out);
  const auto night =
      std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("Demo/Night "); });
  // Fatal, because the checks below dereference the iterator. The space ending the searched prefix
  // keeps a longer name that starts with Demo/Night from matching.
  ASSERT_NE(night, lines.end()) << listed.out;
  EXPECT_NE(night->find("2 players"), std::string::npos) << *night;
  EXPECT_NE(night->find("English, French"), std::string::npos) << *night;
  EXPECT_NE(night->find("a new game starts here"), std::string::npos) << *night;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.starts_with("Demo/Dawn "); }));

  // A root that exists but holds no stories is an error, not an empty list, and the message has to
  // name the folder.
  ScratchFolder empty;
  std::filesystem::create_directories(empty / "root");
  const Outcome none = E2e::RunQuillmark({"stories", "--resources", (empty / "root").string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("root"), std::string::npos) << none.err;
}

}  // namespace
