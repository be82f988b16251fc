/*
 * Plays small stories written inline and checks the report the simulator gives back. Read puts the
 * shared header before each story's objects and parses the result, and Simulate plays the parsed
 * stories as one set, so a game can pass from one file to another. Choices are random, so most
 * stories are shaped to give the same counts whichever way the games go. Report keys join the file
 * and the object, as in S/A#ra.
 */
#include <gtest/gtest.h>

#include <map>

#include "ToolTestSupport.h"
#include "engine/story/PersistentDataFolder.h"
#include "tools/story/Simulator.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::Header;

// Each file gets its own diagnostics, so a failure prints only the faults of the file that caused
// it.
std::vector<StorySource> Read(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<StorySource> sources;
  for (const auto& [file, objects] : files) {
    Diagnostics diagnostics;
    auto source = SourceReader::ReadText(Header(file) + objects, file + ".yaml", diagnostics);
    EXPECT_TRUE(source && !diagnostics.HasErrors()) << diagnostics.ToString();
    if (source) sources.push_back(std::move(*source));
  }
  return sources;
}

SimulationReport Simulate(const std::vector<std::pair<std::string, std::string>>& files, int runs = 400) {
  SimulationOptions options;
  options.runs = runs;
  // Some stories below have no way out of a loop, so the length of a game is bounded.
  options.maxSteps = 200;
  return Simulator(Read(files)).Run(options);
}

TEST(SimulatorTest, CountsEndingsOfBothPlayersChoices) {
  SimulationReport report = Simulate({{"S/A", R"(  - {id: s, type: node, tags: [Start], children: [a, b]}
  - {id: a, input: true, players: [0], text: A, children: [ra, rb]}
  - {id: b, input: true, players: [0], text: B, children: [ra, rb]}
  - {id: ra, input: true, players: [1], text: RA, effects: [{effect: LaunchEnding}]}
  - {id: rb, input: true, players: [1], text: RB, effects: [{effect: LaunchEnding}]}
)"}});
  // Each game passes through exactly one of the two replies, so their counts add up to the 400
  // runs. A reply never reached has no entry, and at() then throws and fails the test.
  EXPECT_EQ(report.endings.at("S/A#ra") + report.endings.at("S/A#rb"), 400);
  // An even pick gives about 200 games to each reply; asking for more than 100 leaves room for
  // chance.
  EXPECT_GT(report.endings.at("S/A#ra"), 100);
  EXPECT_TRUE(report.Clean()) << report.ToText();
  ASSERT_EQ(report.coverage.size(), 2u);
  // Coverage is held per player: a and b belong to player 0, ra and rb to player 1, and both pairs
  // are fully seen.
  EXPECT_EQ(report.coverage[0], std::make_pair(2, 2));
  EXPECT_EQ(report.coverage[1], std::make_pair(2, 2));
  // Length counts objects, the start included: s, then a or b, then ra or rb.
  EXPECT_EQ(report.longest, 3);
}

// Coverage counts each way a game went from an object to a child; a child offered under a condition
// that never holds is an edge never taken, though its target is reached another way.
TEST(SimulatorTest, CoverageCountsEveryChoiceEdgeAndTheOnesNeverTaken) {
  SimulationReport report = Simulate(
      {{"S/C",
        R"(  - {id: s, type: node, tags: [Start], children: [a, b], effects: [{effect: ActivateCounter, hash: x, effectValue: 1}]}
  - {id: a, input: true, players: [0], text: A, children: [e]}
  - {id: b, input: true, players: [0], text: B, counters: ["x > 5"], children: [e]}
  - {id: e, text: E, effects: [{effect: LaunchEnding}]}
)"}},
      50);
  ASSERT_EQ(report.edges.size(), 4u);
  std::map<std::string, int64_t> taken;
  for (const auto& edge : report.edges) taken[edge.from + "->" + edge.to] = edge.taken;
  // The start sets x to 1, so "x > 5" fails and b is never offered. All 50 games go s, a, e, and
  // both edges that touch b stay at zero while still being listed.
  EXPECT_EQ(taken["s->a"], 50);
  EXPECT_EQ(taken["a->e"], 50);
  EXPECT_EQ(taken["s->b"], 0);
  EXPECT_EQ(taken["b->e"], 0);
  const std::string never = report.NeverTakenText();
  EXPECT_NE(never.find("Choice edges never taken: 2 of 4\n  S/C#s -> b\n  S/C#b -> e\n"), std::string::npos) << never;
  EXPECT_NE(report.ToText().find("Objects never visited: 1\n  S/C#b\n"), std::string::npos) << report.ToText();
  EXPECT_NE(report.EdgesText().find("S/C#s -> a = 50\n"), std::string::npos) << report.EdgesText();
}

TEST(SimulatorTest, GamesWanderingOneLoopAreOneEntry) {
  // Entered at three places, walked in random orders: one loop, however each game goes round.
  SimulationReport report = Simulate({{"S/L", R"(  - {id: s, type: node, tags: [Start], children: [a, b, c]}
  - {id: a, input: true, players: [0], text: A, children: [b, c]}
  - {id: b, input: true, players: [0], text: B, children: [c, a]}
  - {id: c, input: true, players: [0], text: C, children: [a, b]}
)"}},
                                     100);
  // Each choice leads to both others, so a, b, c and a, c, b are different walks over the same
  // objects. They share one entry that counts all 100 games, and the other orders are only
  // mentioned in the text.
  ASSERT_EQ(report.loops.size(), 1u) << report.ToText();
  EXPECT_EQ(report.loops.begin()->second, 100);
  EXPECT_NE(report.ToText().find("other order(s) through the same objects"), std::string::npos) << report.ToText();
}

TEST(SimulatorTest, OneCycleEnteredAnywhereReadsTheSame) {
  SimulationReport report = Simulate({{"S/R", R"(  - {id: s, type: node, tags: [Start], children: [x, y, z]}
  - {id: x, input: true, players: [0], text: X, children: [y]}
  - {id: y, input: true, players: [0], text: Y, children: [z]}
  - {id: z, input: true, players: [0], text: Z, children: [x]}
)"}},
                                     60);
  ASSERT_EQ(report.loops.size(), 1u) << report.ToText();
  // A game that enters at y walks y, z, x, y, yet it is filed under the name that starts at x.
  // Without such a common starting point this one cycle would appear as three loops.
  EXPECT_EQ(report.loops.begin()->first, "S/R#x -> S/R#y -> S/R#z -> S/R#x");
  // There is only one order here, and entering at another place does not count as a variant.
  EXPECT_EQ(report.loopVariants.count(report.loops.begin()->first), 0u) << report.ToText();
}

TEST(SimulatorTest, FindsDeadlocksLoopsAndObjectsNeverVisited) {
  SimulationReport report = Simulate({{"S/B", R"(  - {id: s, type: node, tags: [Start], children: [stuck, spin]}
  - {id: stuck, type: node}
  - {id: spin, input: true, players: [0], text: Again, children: [spin2]}
  - {id: spin2, input: true, players: [0], text: And again, children: [spin]}
  - {id: locked, type: node, tags: [never]}
)"}});
  // The node has no children and no ending effect, so a game that reaches it can go nowhere.
  ASSERT_EQ(report.stuck.count("S/B#stuck"), 1u) << report.ToText();
  EXPECT_EQ(report.loops.size(), 1u) << report.ToText();
  EXPECT_NE(report.loops.begin()->first.find("S/B#spin -> S/B#spin2"), std::string::npos) << report.ToText();
  // Both objects of the loop belong to player 0, so player 1 never gets a turn once it is entered.
  EXPECT_EQ(report.starvedPlayers, std::set<int>{1}) << "only player 0 acts in the endless loop";
  // No object lists this one as a child, and no effect activates its tag.
  EXPECT_EQ(report.neverVisited, std::vector<std::string>{"S/B#locked"});
}

TEST(SimulatorTest, FollowsFileSwitchesTagsAndCountersAcrossFiles) {
  SimulationReport report = Simulate({{"S/One", R"(  - id: s
    type: node
    tags: [Start]
    effects: [{effect: ActivateTags, hashedTags: [key]}, {effect: ActivateCounter, hash: gold, effectValue: 2},
              {effect: LoadFile, file: S/Two}]
)"},
                                      {"S/Two", R"(  - {id: s, type: node, tags: [Start], children: [rich, poor]}
  - {id: rich, type: node, tags: [key], counters: ["gold >= 2"], effects: [{effect: LaunchEnding}]}
  - {id: poor, type: node, tags: ["!key"], effects: [{effect: LaunchEnding}]}
)"}});
  // The tag and the counter are set in the first file and tested in the second, so both must
  // outlive the switch. Gold is exactly 2, which meets "gold >= 2", and the active key closes the
  // other branch.
  EXPECT_EQ(report.endings.at("S/Two#rich"), 400) << report.ToText();
  EXPECT_EQ(report.files.at("S/Two"), 400);
  EXPECT_EQ(report.neverVisited, std::vector<std::string>{"S/Two#poor"});
}

TEST(SimulatorTest, DelayedEffectsAndTurnHoldsActAsInTheGame) {
  // The cop's first line holds the turn, so the cop speaks twice; the delayed tag opens the end
  // only after two more player choices.
  SimulationReport report = Simulate({{"S/C", R"(  - {id: s, type: node, tags: [Start], children: [c1]}
  - {id: c1, input: true, players: [0], text: One, children: [c2, r1], effects: [{effect: PreventPlayerSwitch}, {effect: ActivateTags, delayed: 2, hashedTags: [late]}]}
  - {id: c2, input: true, players: [0], text: Two, children: [r1]}
  - {id: r1, input: true, players: [1], text: Reply, children: [early, done]}
  - {id: early, type: node, tags: ["!late"], effects: [{effect: LaunchEnding}]}
  - {id: done, type: node, tags: [late], effects: [{effect: LaunchEnding}]}
)"}},
                                     50);
  // After c1 the delay has two choices to run: c2 uses the first and r1 the second, so the tag is
  // active when r1's children are tested. If the hold were ignored, r1 would follow c1 directly,
  // only one choice would have passed, and the game would end at early.
  EXPECT_EQ(report.endings.at("S/C#done"), 50) << report.ToText();
  EXPECT_EQ(report.neverVisited, std::vector<std::string>{"S/C#early"});
}

}  // namespace
}  // namespace Quillmark::StoryTool
