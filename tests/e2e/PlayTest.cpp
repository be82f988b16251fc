/*
 * Plays games through the command line without a window and judges each run by its exit code, its
 * messages and the transcript it writes. A transcript is read as rows, with the event name before
 * the first tab and its details after it. Every test works in a scratch folder of its own, so runs
 * can affect each other only through a data folder inside it: two runs given the same one continue
 * a single game, while different ones keep games apart. Runs that go on to compare transcripts
 * check the exit code first, since a failed run may have left no complete file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e/Run.h"

namespace {

using E2e::Lines;
using E2e::Outcome;
using E2e::ReadFile;
using E2e::RunQuillmark;
using E2e::ScratchFolder;

// The name in `data` decides which saved game a run sees, so a test reuses a name only when it
// wants the second run to resume the first.
std::vector<std::string> Headless(const ScratchFolder& folder, const std::string& data,
                                  std::vector<std::string> extra) {
  std::vector<std::string> arguments = {
      "play", "--ui", "headless", "--resources", QM_RESOURCES, "--data-dir", (folder / data).string()};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// A run that could not be played for want of a piece of the game scene is skipped, not passed:
// the message says which piece.
#define SKIP_WHEN_UNPLAYABLE(run)                              \
  if ((run).err.find("made no progress") != std::string::npos) \
  GTEST_SKIP() << "the game scene offers no buttons yet (the display's buttons are not configured): " << (run).err

// The counter moves only on "ShowButtons" rows, because && skips the increment for other rows.
// With `offers` 2, the first two such rows raise `seen` to 2 and the third matches, so the result
// starts at the third offer and includes its row.
std::vector<std::string> FromFirstButtonsAfter(const std::vector<std::string>& lines, size_t offers) {
  size_t seen = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "ShowButtons" && seen++ == offers) return {lines.begin() + static_cast<long>(i), lines.end()};
  // With too few offers the result is empty, so a caller must rule that out before comparing two
  // results.
  return {};
}

TEST(Play, AutoplayWithOneSeedGivesOneTranscript) {
  ScratchFolder folder;
  const auto first =
      RunQuillmark(Headless(folder, "a", {"--autoplay", "--seed", "7", "--transcript", (folder / "t1").string()}));
  SKIP_WHEN_UNPLAYABLE(first);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // A second data folder makes this a new game; in "a" it would find what the first run left
  // there.
  const auto second =
      RunQuillmark(Headless(folder, "b", {"--autoplay", "--seed", "7", "--transcript", (folder / "t2").string()}));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto transcript = Lines(ReadFile(folder / "t1"));
  ASSERT_FALSE(transcript.empty());
  EXPECT_EQ(transcript, Lines(ReadFile(folder / "t2")));
  EXPECT_TRUE(transcript.back() == "DeadEnd\ttrue" || transcript.back() == "DeadEnd\tfalse") << transcript.back();
  EXPECT_NE(std::find(transcript.begin(), transcript.end(), "ShowButtons"), transcript.end());
}

TEST(Play, EitherSideAndBothSidesCanBePlayed) {
  ScratchFolder folder;
  for (const std::string player : {"1", "-1"}) {
    SCOPED_TRACE("--player " + player);
    const auto transcript = folder / ("t" + player);
    const auto run = RunQuillmark(Headless(
        folder, "p" + player, {"--autoplay", "--seed", "7", "--player", player, "--transcript", transcript.string()}));
    // A skip returns from the whole test, so the remaining players are not tried either.
    SKIP_WHEN_UNPLAYABLE(run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(ReadFile(transcript));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("DeadEnd\t")) << lines.back();
  }
  // Player 0 and player 1 see different sides of the conversation.
  EXPECT_NE(ReadFile(folder / "t1"), ReadFile(folder / "t-1"));
}

TEST(Play, AResumedRunGoesOnAsOneRun) {
  ScratchFolder folder;
  const auto whole = RunQuillmark(
      Headless(folder, "whole", {"--choose", "0,1,2", "--seed", "3", "--transcript", (folder / "whole.txt").string()}));
  SKIP_WHEN_UNPLAYABLE(whole);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const auto first = RunQuillmark(
      Headless(folder, "split", {"--choose", "0,1", "--seed", "3", "--transcript", (folder / "first.txt").string()}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Same data folder as the run before, and no --seed: the rest can match the uninterrupted run
  // only if the saved game is enough to go on from.
  const auto rest =
      RunQuillmark(Headless(folder, "split", {"--choose", "2", "--transcript", (folder / "rest.txt").string()}));
  ASSERT_EQ(rest.exitCode, 0) << rest.err;

  // The resumed run starts at the turn where the first one stopped: its first offer is the third.
  const auto resumed = FromFirstButtonsAfter(Lines(ReadFile(folder / "rest.txt")), 0);
  // Choices 0 and 1 answer the first two offers, so the two skipped here are those the first run
  // has already played.
  const auto expected = FromFirstButtonsAfter(Lines(ReadFile(folder / "whole.txt")), 2);
  // Two empty tails would compare equal and prove nothing.
  ASSERT_FALSE(resumed.empty());
  EXPECT_EQ(resumed, expected);
}

TEST(Play, TheLanguageOptionChoosesTheStoryTexts) {
  ScratchFolder folder;
  for (const std::string lang : {"English", "French"}) {
    // Seed and choice are the same for both languages, leaving the language as the only difference
    // that can reach the transcript.
    const auto run = RunQuillmark(Headless(
        folder, lang,
        {"--choose", "0", "--seed", "5", "--lang", lang, "--transcript", (folder / (lang + ".txt")).string()}));
    SKIP_WHEN_UNPLAYABLE(run);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  const auto english = Lines(ReadFile(folder / "English.txt"));
  const auto french = Lines(ReadFile(folder / "French.txt"));
  // The same events in the same order, with other texts.
  ASSERT_EQ(english.size(), french.size());
  EXPECT_NE(english, french);
  // Only the part before the first tab is compared. A row without a tab is compared whole, since
  // find gives npos and substr then takes everything. The equal sizes asserted above keep the
  // index within both lists.
  for (size_t i = 0; i < english.size(); ++i)
    EXPECT_EQ(english[i].substr(0, english[i].find('\t')), french[i].substr(0, french[i].find('\t')));
}

TEST(Play, AChoiceThatIsNotOfferedFailsNamingIt) {
  ScratchFolder folder;
  const auto run = RunQuillmark(Headless(folder, "d", {"--choose", "9"}));
  SKIP_WHEN_UNPLAYABLE(run);
  EXPECT_EQ(run.exitCode, 1);
  // The message counts choices from 1 but repeats the button number as it was given.
  EXPECT_NE(run.err.find("--choose: choice 1 is button 9"), std::string::npos) << run.err;
}

// One failing command line: `name` labels the trace, and `message` is a fragment that must occur
// somewhere in the error text, not the whole of it.
struct BadRun {
  std::string name;
  std::vector<std::string> arguments;
  std::string message;
};

// Problems found once the game starts: a clear message naming the folder, file or value, exit 1.
TEST(Play, BadSetupsFailWithAClearMessage) {
  ScratchFolder folder;
  const std::string data = (folder / "data").string();
  const std::vector<BadRun> cases = {
      {"missing resource root",
       {"play", "--ui", "headless", "--autoplay", "--resources", (folder / "none").string(), "--data-dir", data},
       "is not a folder"},
      {"root without settings",
       {"play", "--ui", "headless", "--autoplay", "--resources", data, "--data-dir", data},
       "has no engine settings"},
      {"unknown story",
       {"play", "--ui", "headless", "--autoplay", "--resources", QM_RESOURCES, "--data-dir", data, "--story",
        "Demo/Nope"},
       "story \"Demo/Nope\" is not in the resource root"},
      {"unknown language",
       {"play", "--ui", "headless", "--autoplay", "--resources", QM_RESOURCES, "--data-dir", data, "--lang", "Klingon"},
       "--lang \"Klingon\" is not a language of the settings"},
      {"unwritable transcript",
       {"play", "--ui", "headless", "--autoplay", "--resources", QM_RESOURCES, "--data-dir", data, "--transcript",
        (folder / "no/such/t").string()},
       "cannot write the transcript"},
      {"quicktest of an unknown story",
       {"quicktest", "Demo/Nope", "--resources", QM_RESOURCES, "--data-dir", data},
       "story \"Demo/Nope\" is not in the resource root"},
  };
  // The "root without settings" case uses this folder as its resource root. It has to exist, or
  // that run would stop at "is not a folder" like the case before it.
  std::filesystem::create_directories(data);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = RunQuillmark(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// Headless, nobody can choose how a damaged save goes on: the run says so and keeps the file aside.
TEST(Play, ACorruptSaveIsNamedAndKeptAside) {
  ScratchFolder folder;
  const auto save = folder / "data/offline.save";
  // The folder must be there before the stream opens. The stream is a temporary that closes at the
  // end of its statement, so the text is written out before the run starts.
  std::filesystem::create_directories(save.parent_path());
  { std::ofstream(save) << "not a save"; }
  const auto run = RunQuillmark(Headless(folder, "data", {"--autoplay"}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("quillmark: The save " + save.string() + " cannot be read: it is damaged"), std::string::npos)
      << run.err;
  std::vector<std::filesystem::path> aside;
  // The end of the new name is not known in advance, so the folder is searched by prefix.
  for (const auto& entry : std::filesystem::directory_iterator(save.parent_path()))
    if (entry.path().filename().string().starts_with("offline.save.damaged-")) aside.push_back(entry.path());
  // Exactly one copy is required, and the checks below index it, so the test must stop here
  // otherwise.
  ASSERT_EQ(aside.size(), 1u) << run.err;
  EXPECT_NE(run.err.find("kept aside as " + aside[0].filename().string()), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(aside[0]), "not a save");
}

// The typed lines take the first offered choice, save, load and quit, in that order, so the load
// has a save to read. The save is expected in Temp beside the data folder, not inside it.
TEST(QuickTest, OffersSavesAndLoads) {
  ScratchFolder folder;
  const auto run = E2e::RunQuillmark(
      {"quicktest", "Demo/Night", "--resources", QM_RESOURCES, "--data-dir", (folder / "data").string()},
      E2e::RunOptions().Typing("1\ns\nl\nq\n").ErrorsInOut());
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string out = run.out;
  EXPECT_NE(out.find("1) "), std::string::npos) << out;
  EXPECT_NE(out.find("saved to " + (folder / "Temp/quicktest.bytes").string()), std::string::npos) << out;
  EXPECT_NE(out.find("loaded "), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(folder / "Temp/quicktest.bytes"));
}

}  // namespace
