// A game quit and resumed is the same game: each case plays a small story of its own with the real
// executable, stops it, resumes it and compares with the run that was never stopped.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/Fixture.h"
#include "e2e/Run.h"
#include "flow/save/SaveFile.h"
#include "formats/nrbf/Value.h"

namespace {

using E2e::FixtureRoot;
using E2e::HeadlessOn;
using E2e::Lines;
using E2e::ReadFile;
using E2e::RunQuillmark;
using E2e::SavedMessages;
using E2e::SavedTurns;
using E2e::ScratchFolder;
using E2e::WithoutFirstOffer;

std::vector<std::string> Transcript(const std::filesystem::path& file) { return Lines(ReadFile(file)); }

// Two lines the system may say first, each with its own effect and its own follow-up.
constexpr const char* s_neutralStory = R"(file: Fixture/Neutral
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [left, right]
  - id: left
    skin: Narrator
    text: "The left door opens."
    children: [left_after]
    effects: [{effect: PlaySound, sound: door_creak}]
  - id: right
    skin: Narrator
    text: "The right door opens."
    children: [right_after]
    effects: [{effect: PlaySound, sound: thunder}]
  - id: left_after
    skin: Narrator
    text: "Behind it, a corridor."
    effects: [{effect: LaunchEnding}]
  - id: right_after
    skin: Narrator
    text: "Behind it, a storm."
    effects: [{effect: LaunchEnding}]
)";

// The text shown, the effect run and the line that follows must come from one and the same draw.
// Drawing again between showing and playing could pair the left door's text with the thunder of
// the right one.
TEST(Resume, TheLineShownOnANeutralTurnIsTheLinePlayed) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("neutral", s_neutralStory), "");
  int left = 0;
  int right = 0;
  // A data folder per seed makes these ten new games, none of which resumes another.
  for (int seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto transcript = folder / ("t" + std::to_string(seed));
    const auto run =
        RunQuillmark(HeadlessOn(root, folder / ("d" + std::to_string(seed)), "Fixture/Neutral",
                                {"--autoplay", "--seed", std::to_string(seed), "--transcript", transcript.string()}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Transcript(transcript);
    // The count turns into a bool, so this is true when the line appears at all. The whole line
    // has to match: event, skin and text, parted by tabs.
    const bool shownLeft = std::count(lines.begin(), lines.end(), "AddSystemMessage\tNarrator\tThe left door opens.");
    const bool shownRight = std::count(lines.begin(), lines.end(), "AddSystemMessage\tNarrator\tThe right door opens.");
    // Exactly one door may be shown; both or neither stops the test, as the expectations below
    // would then have no meaning.
    ASSERT_NE(shownLeft, shownRight) << ReadFile(transcript);
    // For the left door the sound must be door_creak and the next line the corridor, for the right
    // one thunder and the storm.
    const std::string sound = shownLeft ? "PlaySound\tdoor_creak" : "PlaySound\tthunder";
    const std::string after = shownLeft ? "Behind it, a corridor." : "Behind it, a storm.";
    EXPECT_NE(std::find(lines.begin(), lines.end(), sound), lines.end()) << ReadFile(transcript);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AddSystemMessage\tNarrator\t" + after), lines.end())
        << ReadFile(transcript);
    (shownLeft ? left : right) += 1;
  }
  // Both lines were drawn, so the test saw the draw decide.
  EXPECT_GT(left, 0);
  // If all ten seeds drew the same door, one of these two checks would fail, and the range of
  // seeds would have to be widened.
  EXPECT_GT(right, 0);
}

// The first lines offered depend on a coin the start tosses from the game's random stream.
constexpr const char* s_coinStory = R"(file: Fixture/Coin
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [intro]
    effects:
      - {effect: ActivateTagsRandom, hashedTags: [coin], percent: 0.5}
      - {effect: ActivateTagsRandom, hashedTags: [rain], percent: 0.5}
  - id: intro
    skin: Narrator
    text: "A coin spins."
    children: [heads, tails, shrug]
  - id: heads
    input: true
    players: [0]
    skin: Cop
    tags: [coin]
    text: "Heads."
    children: [reply_dry, reply_wet, reply_any]
  - id: tails
    input: true
    players: [0]
    skin: Cop
    tags: ["!coin"]
    text: "Tails."
    children: [reply_dry, reply_wet, reply_any]
  - id: shrug
    input: true
    players: [0]
    skin: Cop
    text: "Whatever."
    children: [reply_dry, reply_wet, reply_any]
  - id: reply_dry
    input: true
    players: [1]
    skin: Recruit
    tags: ["!rain"]
    text: "It is dry out."
    children: [second_a, second_b]
  - id: reply_wet
    input: true
    players: [1]
    skin: Recruit
    tags: [rain]
    text: "It is raining."
    children: [second_a, second_b]
  - id: reply_any
    input: true
    players: [1]
    skin: Recruit
    text: "Hm."
    children: [second_a, second_b]
  - id: second_a
    input: true
    players: [0]
    skin: Cop
    text: "Let's go."
    children: [third_a, third_b]
  - id: second_b
    input: true
    players: [0]
    skin: Cop
    text: "Let's wait."
    children: [third_a, third_b]
  - id: third_a
    input: true
    players: [0]
    skin: Cop
    text: "Now."
    effects: [{effect: LaunchEnding}]
  - id: third_b
    input: true
    players: [0]
    skin: Cop
    text: "Later."
    effects: [{effect: LaunchEnding}]
)";

// Stops a game after one choice and resumes it. Such a game is started again from its save and the
// first choice replayed, so the coin and the rain must fall as they did before, or the replayed
// line might not be among those offered.
TEST(Resume, AYoungGameRestartsWithTheDrawsOfItsSave) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("coin", s_coinStory), "");
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string s = std::to_string(seed);
    // The reference plays all three turns at once: Heads or Tails by the coin, then "Let's wait.",
    // then "Now."
    const auto whole = RunQuillmark(
        HeadlessOn(root, folder / ("whole" + s), "Fixture/Coin",
                   {"--seed", s, "--choose", "0,1,0", "--transcript", (folder / ("whole" + s + ".txt")).string()}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // Both halves use this folder; the second finds there the save that the first one made.
    const auto data = folder / ("split" + s);
    const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--seed", s, "--choose", "0"}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // One saved turn is the condition under test. With more turns the game is restored in place
    // rather than restarted, and the case would prove something else.
    ASSERT_EQ(SavedTurns(data), 1);
    // Resumed without --seed: the save's own seed draws the same coin again.
    const auto rest = RunQuillmark(HeadlessOn(
        root, data, "Fixture/Coin", {"--choose", "1,0", "--transcript", (folder / ("rest" + s + ".txt")).string()}));
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    // The replayed first turn is not offered again, so its offer is taken out of the reference
    // before comparing.
    EXPECT_EQ(Transcript(folder / ("rest" + s + ".txt")),
              WithoutFirstOffer(Transcript(folder / ("whole" + s + ".txt"))));
    // One turn from the first half and two from the second make three.
    EXPECT_EQ(SavedTurns(data), 3) << "every turn after the restart is saved";
    // The replay passes through the first turn a second time. Comparing with the uninterrupted
    // save shows that its messages were not appended again.
    EXPECT_EQ(SavedMessages(data), SavedMessages(folder / ("whole" + s))) << "the replayed turn is not kept twice";
  }
}

// Here the replay has nothing to select, because the chosen line has left the story. The run must
// report that, offer the first turn anew and go on saving.
TEST(Resume, ARestartedGameWhoseSelectionIsNotOfferedGoesOnAndSaves) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("coin", s_coinStory), "");
  const auto data = folder / "data";
  // "Whatever." is offered whatever the coin: button 1 or 2.
  const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--seed", "3", "--choose", "1"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(SavedTurns(data), 1);
  // The author removes the line that was chosen.
  std::string edited = s_coinStory;
  // 21 is the length of the list being replaced; the two must change together.
  edited.replace(edited.find("[heads, tails, shrug]"), 21, "[heads, tails]");
  // The object is cut from its own id up to the next object, reply_dry, so the cut relies on the
  // order of the objects in the story text.
  const auto shrug = edited.find("  - id: shrug");
  edited.erase(shrug, edited.find("  - id: reply_dry") - shrug);
  // Compiled under the same name, the edited story takes the place of the first one, while the
  // data folder keeps its save.
  ASSERT_EQ(root.Compile("coin", edited), "");

  const auto rest = RunQuillmark(
      HeadlessOn(root, data, "Fixture/Coin", {"--choose", "0,0", "--transcript", (folder / "rest.txt").string()}));
  // A dropped selection is a warning: the run still succeeds, and the reason is found in the error
  // output.
  ASSERT_EQ(rest.exitCode, 0) << rest.err;
  EXPECT_NE(rest.err.find("is not offered at the first turn"), std::string::npos) << rest.err;
  const auto lines = Transcript(folder / "rest.txt");
  // The first turn is offered again and takes a choice, the second takes the other, and the run
  // stops at the third. Had the first turn been replayed unseen, there would be two offers.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "ShowButtons"), 3) << ReadFile(folder / "rest.txt");
  // The save held one turn, and the two choices made here bring it to three.
  EXPECT_EQ(SavedTurns(data), 3) << "the turns played after the dropped selection are saved";
}

// Makes a save that points past the end of a shortened story. The run must refuse it by file and
// field name, and must not write over it.
TEST(Resume, ASaveWhoseSelectionIsOutOfRangeIsRefusedAndKept) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  // The last argument is false for both compiles, which leaves out the lock. With the old
  // numbering held fast, the index under test might not go out of range.
  ASSERT_EQ(root.Compile("coin", s_coinStory, false), "");
  const auto data = folder / "data";
  // The last choice, "Later.", is the story's last object: the save stands on its selection.
  const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--seed", "3", "--choose", "1,0,1"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Renumbered without a lock, the story loses its last index.
  std::string edited = s_coinStory;
  // Both second_a and second_b carry this list. The first replacement no longer matches the
  // search, so the same statement run again reaches the other list. 18 is the length of the text
  // replaced.
  edited.replace(edited.find("[third_a, third_b]"), 18, "[third_a]");
  edited.replace(edited.find("[third_a, third_b]"), 18, "[third_a]");
  // With no length given, the erase runs to the end of the text, which is right only while third_b
  // is the last object.
  edited.erase(edited.find("  - id: third_b"));
  ASSERT_EQ(root.Compile("coin", edited, false), "");
  // Taken before the run that must refuse the save, as the reference for the last check.
  const auto saved = ReadFile(data / "offline.save");
  const auto run = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--choose", "0"}));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find((data / "offline.save").string()), std::string::npos) << run.err;
  // The message has to name the field as well as the file, so that a user can tell which value was
  // refused.
  EXPECT_NE(run.err.find("\"lastPunchlineIdx\""), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(data / "offline.save"), saved) << "the refused save is left untouched";
}

// The save still reads as a table but lacks one entry. Treating that as "no save" would start a
// new game over the player's file, so the run must stop instead.
TEST(Resume, ASaveWithoutItsGameDataIsRefusedAndNeverOverwritten) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("coin", s_coinStory), "");
  const auto data = folder / "data";
  const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--seed", "3", "--choose", "1,0"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The key of "GameData" is damaged: the rest of the table still reads.
  auto table = Quillmark::SaveFile::Read(data / "offline.save");
  // The first half checks that the file could be read, the second that the key is there; the lines
  // below use both without asking again.
  ASSERT_TRUE(table && (*table)->Contains("GameData"));
  // The value is put in a local first, because the next step removes the entry it was found in.
  const Quillmark::Nrbf::Value gameData = *(*table)->Find("GameData");
  (*table)->Remove("GameData");
  (*table)->Set("GameDatb", gameData);
  // Written back through the same class that reads it, the file stays well formed and differs by
  // one key. The run therefore fails on the missing entry and not on the format.
  Quillmark::SaveFile::Write(data / "offline.save", **table);
  // The reference is the damaged file, not the save as the game first wrote it.
  const auto damaged = ReadFile(data / "offline.save");

  const auto run = RunQuillmark(HeadlessOn(root, data, "Fixture/Coin", {"--choose", "0,0"}));
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find((data / "offline.save").string()), std::string::npos) << run.err;
  // The missing key is named along with the file, which sets this failure apart from an unreadable
  // save.
  EXPECT_NE(run.err.find("no \"GameData\""), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(data / "offline.save"), damaged);
}

// Each of the local player's lines is followed by the partner's; the first one makes a checkpoint.
constexpr const char* s_checkpointStory = R"(file: Fixture/Changed
players: 2
languages: [English]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [first]
  - id: first
    input: true
    players: [0]
    skin: Cop
    text: "First."
    children: [reply_1]
    effects: [{effect: CreateCheckpoint, name: Early}]
  - id: reply_1
    input: true
    players: [1]
    skin: Recruit
    text: "Go on."
    children: [second]
  - id: second
    input: true
    players: [0]
    skin: Cop
    text: "Second."
    children: [reply_2]
  - id: reply_2
    input: true
    players: [1]
    skin: Recruit
    text: "And?"
    children: [third]
  - id: third
    input: true
    players: [0]
    skin: Cop
    text: "Third."
    effects: [{effect: LaunchEnding}]
)";

// The author replaces the second line: a save standing on it stands on a removed object.
std::string WithoutTheSecondLine() {
  // Three edits keep the story whole: the link from reply_1, the id, and the text. Changing the id
  // alone would leave reply_1 pointing at an object that does not exist.
  std::string edited = s_checkpointStory;
  edited.replace(edited.find("children: [second]"), 18, "children: [second_new]");
  // The newline ends the search at the full id, so a longer id that begins the same way cannot
  // match. It counts among the 11 characters replaced.
  edited.replace(edited.find("id: second\n"), 11, "id: second_new\n");
  edited.replace(edited.find("\"Second.\""), 9, "\"Second, again.\"");
  return edited;
}

// Runs the terminal frontend on the fixture with the typed lines; its exit status and output.
E2e::Outcome PlayInTheTerminal(const FixtureRoot& root, const std::filesystem::path& data, const std::string& typed) {
  return RunQuillmark({"play", "--ui", "terminal", "--story", "Fixture/Changed", "--resources", root.path().string(),
                       "--data-dir", data.string()},
                      E2e::RunOptions().Environment("COLUMNS=80").Typing(typed).ErrorsInOut());
}

TEST(Resume, ASaveOnARemovedLineSaysSoAndOffersTheCheckpointOrANewStart) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  const auto data = folder / "data";
  const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--seed", "4", "--choose", "0,0"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(SavedTurns(data), 2);
  ASSERT_TRUE(std::filesystem::exists(data / "offline_Early.checkpoint"));
  ASSERT_EQ(root.Compile("changed", WithoutTheSecondLine()), "");
  const auto saved = ReadFile(data / "offline.save");

  // Nobody can answer a headless run: it stops with the reason, the save as it was.
  const auto headless = RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--choose", "0"}));
  EXPECT_EQ(headless.exitCode, 1);
  EXPECT_NE(headless.err.find("the story was changed since this save"), std::string::npos) << headless.err;
  EXPECT_EQ(ReadFile(data / "offline.save"), saved);

  // The player takes the checkpoint: the game goes on from the first line, with the new second one.
  const auto run = PlayInTheTerminal(root, data, "y\n\n\n\n1\n\n\nq\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string& resumed = run.out;
  EXPECT_NE(resumed.find("The story was changed since this game was saved"), std::string::npos) << resumed;
  EXPECT_NE(resumed.find("Resume at the last checkpoint"), std::string::npos) << resumed;
  EXPECT_NE(resumed.find("Second, again."), std::string::npos) << resumed;
  EXPECT_EQ(SavedTurns(data), 2) << "the checkpoint's turn and the new one";
}

TEST(Resume, ASaveOnARemovedLineWithoutCheckpointStartsAgainOrStops) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  const auto data = folder / "data";
  ASSERT_EQ(RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--seed", "4", "--choose", "0,0"})).exitCode, 0);
  std::filesystem::remove(data / "offline_Early.checkpoint");
  ASSERT_EQ(root.Compile("changed", WithoutTheSecondLine()), "");
  const auto saved = ReadFile(data / "offline.save");

  // "n": nothing is started, the save stays, and the run ends with the reason.
  const auto stop = PlayInTheTerminal(root, data, "n\n");
  EXPECT_EQ(stop.exitCode, 1) << stop.out;
  const std::string& stopped = stop.out;
  EXPECT_NE(stopped.find("the story was changed since this save"), std::string::npos) << stopped;
  EXPECT_NE(stopped.find("Start the story again (y), or stop here (n)?"), std::string::npos) << stopped;
  EXPECT_EQ(ReadFile(data / "offline.save"), saved);

  // "y": a new game from the start.
  const auto again = PlayInTheTerminal(root, data, "y\n\n1\n\n\nq\n");
  EXPECT_EQ(again.exitCode, 0) << again.out;
  const std::string& restarted = again.out;
  EXPECT_NE(restarted.find("1) First."), std::string::npos) << restarted;
  EXPECT_EQ(SavedTurns(data), 1);
}

// Starting again after the edit is no loss either: the old save waits as the backup until the new
// game has saved a turn, and comes back when the player quits before that.
TEST(Resume, StartingAgainAfterAStoryEditKeepsTheOldSaveUntilTheNewGameSaves) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  const auto data = folder / "data";
  ASSERT_EQ(RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--seed", "4", "--choose", "0,0"})).exitCode, 0);
  std::filesystem::remove(data / "offline_Early.checkpoint");
  ASSERT_EQ(root.Compile("changed", WithoutTheSecondLine()), "");
  const auto saved = ReadFile(data / "offline.save");

  const auto quit = PlayInTheTerminal(root, data, "y\nq\n");
  EXPECT_EQ(quit.exitCode, 0) << quit.out;
  EXPECT_EQ(ReadFile(data / "offline.save"), saved) << "the new game never saved: the old one is back";
  EXPECT_FALSE(std::filesystem::exists(data / "offline.save.bak"));

  const auto again = PlayInTheTerminal(root, data, "y\n1\n\n\nq\n");
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(SavedTurns(data), 1) << again.out;
  EXPECT_FALSE(std::filesystem::exists(data / "offline.save.bak")) << "the new game saved: the old one goes";
}

// The files a damaged save was set aside as ("offline.save.damaged-<time>").
std::vector<std::filesystem::path> DamagedSaves(const std::filesystem::path& data) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    if (entry.path().filename().string().starts_with("offline.save.damaged-")) files.push_back(entry.path());
  return files;
}

// The terminal wraps questions at a word, wherever the file's name puts the break: read them as one line.
std::string Unwrapped(const std::string& out) {
  std::string text;
  for (char c : out) {
    const bool space = c == ' ' || c == '\n';
    if (space && (text.empty() || text.back() == ' ')) continue;
    text += space ? ' ' : c;
  }
  return text;
}

void Damage(const std::filesystem::path& save) {
  const std::string bytes = ReadFile(save);
  std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 3);
}

// A save cut short is said to be damaged, in words and with its name; it is kept aside whatever the
// answer, and the game goes on from the last checkpoint, else from the start.
TEST(Resume, ADamagedSaveIsKeptAsideAndTheGameGoesOnFromTheCheckpointOrAnew) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  const auto data = folder / "data";
  ASSERT_EQ(RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--seed", "4", "--choose", "0,0"})).exitCode, 0);
  ASSERT_TRUE(std::filesystem::exists(data / "offline_Early.checkpoint"));
  Damage(data / "offline.save");
  const std::string damaged = ReadFile(data / "offline.save");

  // Headless: nobody to ask; the run stops with the reason and the file is set aside.
  const auto headless = RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--choose", "0"}));
  EXPECT_EQ(headless.exitCode, 1);
  EXPECT_NE(headless.err.find((data / "offline.save").string() + " cannot be read: it is damaged"), std::string::npos)
      << headless.err;
  EXPECT_NE(headless.err.find("kept aside as offline.save.damaged-"), std::string::npos) << headless.err;
  auto aside = DamagedSaves(data);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), damaged);
  EXPECT_FALSE(std::filesystem::exists(data / "offline.save"));

  // In the terminal the player takes the checkpoint: the game goes on after the first line.
  std::filesystem::rename(aside[0], data / "offline.save");
  const auto resumed = PlayInTheTerminal(root, data, "y\n\n\n\n1\n\n\nq\n");
  EXPECT_EQ(resumed.exitCode, 0) << resumed.out;
  EXPECT_NE(Unwrapped(resumed.out).find("cannot be read: it is damaged. It is kept aside as offline.save.damaged-"),
            std::string::npos)
      << resumed.out;
  EXPECT_NE(Unwrapped(resumed.out).find("Resume at the last checkpoint"), std::string::npos) << resumed.out;
  EXPECT_NE(resumed.out.find("Second."), std::string::npos) << resumed.out;
  EXPECT_EQ(SavedTurns(data), 2) << "the checkpoint's turn and the new one";
  aside = DamagedSaves(data);
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), damaged) << "never written over";

  // Without a checkpoint a new game is offered; a second damaged save gets a name of its own.
  std::filesystem::remove(data / "offline_Early.checkpoint");
  Damage(data / "offline.save");
  const auto anew = PlayInTheTerminal(root, data, "y\n1\n\n\nq\n");
  EXPECT_EQ(anew.exitCode, 0) << anew.out;
  EXPECT_NE(Unwrapped(anew.out).find("Start the story again (y), or stop here (n)?"), std::string::npos) << anew.out;
  EXPECT_EQ(SavedTurns(data), 1) << anew.out;
  EXPECT_EQ(DamagedSaves(data).size(), 2u);
}

// With no save in the data folder, a failure to load the story must be reported as a new game that
// cannot start.
TEST(Resume, ANewGameWhoseStoryFileIsMissingSaysSo) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  // The story is compiled first and one file taken away after, so the rest of the resource root is
  // in place and the failure comes from this file.
  std::filesystem::remove(root.path() / "Files/Fixture/Changed/Changed_0.bytes");
  const auto run = RunQuillmark(HeadlessOn(root, folder / "data", "Fixture/Changed", {"--choose", "0"}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("The new game cannot start"), std::string::npos) << run.err;
  // Nothing was resumed here, and a message saying so would send the user looking for a save that
  // does not exist.
  EXPECT_EQ(run.err.find("resumed"), std::string::npos) << run.err;
  // A save left by the failed start would be picked up as a game to resume by the next run.
  EXPECT_FALSE(std::filesystem::exists(folder / "data/offline.save"));
}

// A temporary file's name holds the id of the process writing it. A start may delete one whose
// process is gone, must keep one whose process still runs, and must not touch names of another
// form.
TEST(Resume, TemporaryFilesOfKilledSavesAreRemovedAtStart) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("changed", s_checkpointStory), "");
  const auto data = folder / "data";
  std::filesystem::create_directories(data);
  // A process id that runs nothing: a child that has ended and been waited for.
  const pid_t dead = ::fork();
  // The child leaves with _exit, so it does not flush the buffers or run the exit handlers it
  // copied from the test process. The wait that follows matters too: until it is collected, an
  // ended child keeps its process id.
  if (dead == 0) _exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string deadFile = ".offline.save.tmp" + std::to_string(dead) + "-0";
  // The test's own id belongs to a process that is sure to be running while the game starts.
  const std::string liveFile = ".offline.save.tmp" + std::to_string(::getpid()) + "-3";
  // The third name has a letter where the process id would stand.
  for (const std::string& name : {deadFile, liveFile, std::string(".offline.save.tmpx-1")})
    std::ofstream(data / name) << "half a save";
  const auto run = RunQuillmark(HeadlessOn(root, data, "Fixture/Changed", {"--seed", "1", "--choose", "0"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(data / deadFile));
  EXPECT_TRUE(std::filesystem::exists(data / liveFile)) << "a running process may still rename it";
  EXPECT_TRUE(std::filesystem::exists(data / ".offline.save.tmpx-1")) << "not a name the saves write";
  // The leftovers did not get in the way of the run's own save.
  EXPECT_TRUE(std::filesystem::exists(data / "offline.save"));
}

// A sign in two coded words; the first is decoded by the local player's first line.
constexpr const char* s_codedStory = R"(file: Fixture/Coded
players: 2
languages: [English, French]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [sign]
  - id: sign
    skin: Narrator
    text: {English: "The sign reads {coded:lantern} {coded:tide}.", French: "Le panneau dit {coded:lantern} {coded:tide}."}
    children: [decode]
  - id: decode
    input: true
    players: [0]
    skin: Cop
    text: "I can read the first word."
    children: [reply]
    effects: [{effect: UpdateCodedWord, key: lantern, index: 0}]
  - id: reply
    input: true
    players: [1]
    skin: Recruit
    text: "Go on."
    children: [again]
  - id: again
    input: true
    players: [0]
    skin: Cop
    text: "What next?"
    children: [reply_2]
  - id: reply_2
    input: true
    players: [1]
    skin: Recruit
    text: {English: "Look: {coded:lantern}, {coded:tide}.", French: "Regarde : {coded:lantern}, {coded:tide}."}
    children: [done]
  - id: done
    input: true
    players: [0]
    skin: Cop
    text: "Done."
    effects: [{effect: LaunchEnding}]
)";

// The text of the first message of the transcript that starts with `start` (after the skin).
std::string MessageStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  // Goes through the lines in order and returns the text of the first match, without its event and
  // skin.
  for (const auto& line : lines) {
    // The inner search finds the first tab and the outer one the second, after which the text
    // begins. In a line with no tab the inner npos plus one wraps to 0, the search starts over and
    // finds nothing, and the line is passed over.
    const auto text = line.find('\t', line.find('\t') + 1);
    if (text != std::string::npos && line.compare(text + 1, start.size(), start) == 0) return line.substr(text + 1);
  }
  // An empty string stands for "no such message", which the caller has to check before cutting the
  // text up.
  return {};
}

TEST(Resume, DecodedWordsAndInventedFormsSurviveAResume) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("coded", s_codedStory), "");
  const auto data = folder / "data";
  const auto first = RunQuillmark(HeadlessOn(
      root, data, "Fixture/Coded", {"--seed", "1", "--choose", "0,0", "--transcript", (folder / "1").string()}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // "The sign reads LANTERN TIDE.": both still coded when it was said.
  const std::string sign = MessageStartingWith(Transcript(folder / "1"), "The sign reads ");
  ASSERT_FALSE(sign.empty()) << ReadFile(folder / "1");
  const std::string tide = sign.substr(sign.rfind(' ') + 1, sign.size() - sign.rfind(' ') - 2);

  const auto rest =
      RunQuillmark(HeadlessOn(root, data, "Fixture/Coded", {"--choose", "0", "--transcript", (folder / "2").string()}));
  ASSERT_EQ(rest.exitCode, 0) << rest.err;
  // Coded words are coloured: "<color=#RRGGBB>word</color>".
  const std::string colour = tide.substr(0, tide.find('>') + 1);
  EXPECT_EQ(MessageStartingWith(Transcript(folder / "2"), "Look: "), "Look: " + colour + "light</color>, " + tide + ".")
      << "the decoded word stays decoded and the other keeps its invented form";
  const std::string plainTide =
      tide.substr(colour.size(), tide.size() - colour.size() - std::string("</color>").size());

  // The restored history reads with what was decoded, in the language now chosen.
  const auto terminal = RunQuillmark({"play", "--ui", "terminal", "--lang", "French", "--story", "Fixture/Coded",
                                      "--resources", root.path().string(), "--data-dir", data.string()},
                                     E2e::RunOptions().Environment("COLUMNS=100").Typing("\n\n\n\nq\n").ErrorsInOut());
  ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
  EXPECT_NE(terminal.out.find("Le panneau dit lumière " + plainTide + "."), std::string::npos) << terminal.out;
}

// A line that counts the clues, then a choice that finds three more.
constexpr const char* s_countStory = R"(file: Fixture/Count
players: 2
languages: [English, French]
objects:
  - id: start
    type: node
    tags: [Start]
    children: [count]
    effects: [{effect: ActivateCounter, hash: clues, effectValue: 2}]
  - id: count
    skin: Narrator
    text: {English: "I count {counter:clues} clues so far, {name:1}.", French: "Je compte {counter:clues} indices, {name:1}."}
    children: [find]
  - id: find
    input: true
    players: [0]
    skin: Cop
    text: "Found three more."
    children: [reply]
    effects: [{effect: UpdateCounter, hash: clues, effectValue: 3, operatorToUse: "+"}]
  - id: reply
    input: true
    players: [1]
    skin: Recruit
    text: {English: "That makes {counter:clues}.", French: "Ça fait {counter:clues}."}
    children: [more]
  - id: more
    input: true
    players: [0]
    skin: Cop
    text: "Enough."
    children: [reply_2]
  - id: reply_2
    input: true
    players: [1]
    skin: Recruit
    text: "Fine."
    children: [done]
  - id: done
    input: true
    players: [0]
    skin: Cop
    text: "Bye."
    effects: [{effect: LaunchEnding}]
)";

TEST(Resume, TheRestoredHistoryReadsAsItWasShownInTheLanguageNowChosen) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  ASSERT_EQ(root.Compile("count", s_countStory), "");
  const auto data = folder / "data";
  const auto first = RunQuillmark(HeadlessOn(root, data, "Fixture/Count", {"--seed", "1", "--choose", "0,0"}));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  for (const auto& [lang, counted, made] : {std::tuple<std::string, std::string, std::string>{
                                                "English", "I count 2 clues so far, Benedict.", "That makes 5."},
                                            {"French", "Je compte 2 indices, Benedict.", "Ça fait 5."}}) {
    SCOPED_TRACE(lang);
    const auto terminal =
        RunQuillmark({"play", "--ui", "terminal", "--lang", lang, "--story", "Fixture/Count", "--resources",
                      root.path().string(), "--data-dir", data.string()},
                     E2e::RunOptions().Environment("COLUMNS=100").Typing("\n\n\n\nq\n").ErrorsInOut());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    const std::string out = terminal.out;
    EXPECT_NE(out.find(counted), std::string::npos) << out;
    EXPECT_NE(out.find(made), std::string::npos) << out;
  }
}

}  // namespace
