// Generated two-player stories whose first turns draw from the game's random stream (random tags at
// the start, neutral turns among several lines, the partner choosing among equal bot weights): a run
// stopped after k of the local player's turns and resumed writes, from the resumed turn on, what
// the uninterrupted run wrote, and its save goes on counting the turns.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/Fixture.h"
#include "e2e/Run.h"

namespace {

using E2e::FixtureRoot;
using E2e::HeadlessOn;
using E2e::Lines;
using E2e::ReadFile;
using E2e::RunQuillmark;
using E2e::SavedTurns;
using E2e::ScratchFolder;

constexpr int s_rounds = 11;
constexpr int s_choices = 9;

std::string Condition(std::mt19937& rng) {
  const std::string tag = "t" + std::to_string(rng() % 4);
  return rng() % 2 ? "[" + tag + "]" : "[\"!" + tag + "\"]";
}

std::string Ids(const std::string& prefix, int count) {
  std::string ids;
  for (int i = 0; i < count; ++i) ids += (i ? ", " : "") + prefix + std::to_string(i);
  return "[" + ids + "]";
}

// Each round: the system says one of several lines (some behind tags, some drawing tags again),
// the local player chooses among at least two lines, the partner among lines of equal weights.
std::string GeneratedStory(const std::string& file, uint32_t seed) {
  std::mt19937 rng(seed);
  std::ostringstream out;
  out << "file: " << file << "\nplayers: 2\nlanguages: [English]\nobjects:\n";
  std::vector<int> neutral(s_rounds), local(s_rounds), partner(s_rounds);
  for (int r = 0; r < s_rounds; ++r) {
    neutral[r] = 2 + static_cast<int>(rng() % 2);
    local[r] = 2 + static_cast<int>(rng() % 2);
    partner[r] = 2 + static_cast<int>(rng() % 2);
  }
  auto prefix = [](char kind, int round) { return std::string(1, kind) + std::to_string(round) + "_"; };
  out << "  - id: start\n    type: node\n    tags: [Start]\n    children: " << Ids(prefix('n', 0), neutral[0])
      << "\n    effects:\n      - {effect: ActivateCounter, hash: score, effectValue: 0}\n"
      << "      - {effect: ActivateTagsRandom, hashedTags: [t0, t1, t2, t3], percent: 0.5}\n";
  for (int r = 0; r < s_rounds; ++r) {
    const std::string next = r + 1 < s_rounds ? Ids(prefix('n', r + 1), neutral[r + 1]) : "[end]";
    for (int i = 0; i < neutral[r]; ++i) {
      out << "  - id: " << prefix('n', r) << i << "\n    skin: Narrator\n    text: \"Round " << r << ", voice " << i
          << ", score {counter:score}.\"\n    children: " << Ids(prefix('a', r), local[r]) << "\n";
      if (i > 0) out << "    tags: " << Condition(rng) << "\n";
      if (rng() % 2)
        out << "    effects: [{effect: ActivateTagsRandom, hashedTags: [t" << rng() % 4 << "], percent: 0.5}]\n";
    }
    for (int j = 0; j < local[r]; ++j) {
      out << "  - id: " << prefix('a', r) << j << "\n    input: true\n    players: [0]\n    skin: Cop\n    text: \"Cop "
          << r << "." << j << "\"\n    children: " << Ids(prefix('b', r), partner[r]) << "\n";
      if (j >= 2) out << "    tags: " << Condition(rng) << "\n";
      out << "    effects: [{effect: UpdateCounter, hash: score, effectValue: " << j + 1
          << ", operatorToUse: \"+\"}]\n";
    }
    for (int j = 0; j < partner[r]; ++j) {
      out << "  - id: " << prefix('b', r) << j << "\n    input: true\n    players: [1]\n    skin: Recruit\n"
          << "    text: \"Recruit " << r << "." << j << " at {counter:score}\"\n    bot: " << (rng() % 3 ? 200 : 100)
          << "\n    children: " << next << "\n";
      if (j > 0) out << "    tags: " << Condition(rng) << "\n";
    }
  }
  out << "  - id: end\n    skin: Narrator\n    text: \"The end.\"\n    effects: [{effect: LaunchEnding}]\n";
  return out.str();
}

std::string Choices(const std::vector<int>& all, size_t from, size_t to) {
  std::string list;
  for (size_t i = from; i < to; ++i) list += (i > from ? "," : "") + std::to_string(all[i]);
  return list;
}

// What a run resumed after k turns must write: everything for a game that never saved (k = 0); the
// whole game without its first offer, replayed rather than offered, for a game restarted from one
// turn; after two turns, what follows the k-th line of the local player, which the restore shows
// directly.
std::vector<std::string> ExpectedAfter(const std::vector<std::string>& whole, int k) {
  if (k == 0) return whole;
  if (k == 1) return E2e::WithoutFirstOffer(whole);
  int said = 0;
  for (size_t i = 0; i < whole.size(); ++i)
    if (whole[i].starts_with("AddPlayerMessage\t") && ++said == k)
      return {whole.begin() + static_cast<long>(i) + 1, whole.end()};
  return {};
}

TEST(ResumeProperty, AGameStoppedAfterAnyTurnResumesAsTheUninterruptedGame) {
  ScratchFolder folder;
  FixtureRoot root(folder);
  for (uint32_t story = 1; story <= 3; ++story) {
    const std::string file = "Fixture/Generated" + std::to_string(story);
    ASSERT_EQ(root.Compile("generated" + std::to_string(story), GeneratedStory(file, story)), "");
    std::mt19937 rng(story * 7919);
    std::vector<int> choices;
    for (int i = 0; i < s_choices; ++i) choices.push_back(static_cast<int>(rng() % 2));
    const std::string seed = std::to_string(1000 + story);
    const auto wholeFile = folder / (file.substr(8) + ".whole");
    const auto whole = RunQuillmark(
        HeadlessOn(root, folder / (file.substr(8) + "-whole"), file,
                   {"--seed", seed, "--choose", Choices(choices, 0, s_choices), "--transcript", wholeFile.string()}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::vector<std::string> uninterrupted = Lines(ReadFile(wholeFile));

    for (int k = 0; k <= 8; ++k) {
      SCOPED_TRACE(file + ", stopped after " + std::to_string(k) + " turns, choices " + Choices(choices, 0, s_choices));
      const auto data = folder / (file.substr(8) + "-" + std::to_string(k));
      if (k > 0) {
        const auto first =
            RunQuillmark(HeadlessOn(root, data, file, {"--seed", seed, "--choose", Choices(choices, 0, k)}));
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_EQ(SavedTurns(data), k);
      }
      // The seed only reaches a game that has no save (k = 0): a resumed game has its own.
      std::vector<std::string> resume = {"--choose", Choices(choices, k, s_choices), "--transcript",
                                         (data.string() + ".txt")};
      if (k == 0) resume.insert(resume.end(), {"--seed", seed});
      const auto rest = RunQuillmark(HeadlessOn(root, data, file, resume));
      ASSERT_EQ(rest.exitCode, 0) << rest.err;
      const auto resumed = Lines(ReadFile(data.string() + ".txt"));
      ASSERT_FALSE(resumed.empty());
      EXPECT_EQ(resumed, ExpectedAfter(uninterrupted, k));
      EXPECT_EQ(SavedTurns(data), s_choices) << "every turn after the resume was saved";
    }
  }
}

}  // namespace
