#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

enum class BotPolicy {
  Random,    // every offered line equally likely: explores the story (the default)
  Priority,  // the offline partner's rule: highest bot priority, ties by the game's random stream
};

struct SimulationOptions {
  int runs = 1000;
  int32_t seed = 1;
  // A game with more selections than this is reported as a loop that never ends.
  int maxSteps = 5000;
  uint32_t maxPunchlines = 4;
  BotPolicy policy = BotPolicy::Random;
  // The story file a game starts in; the first source's file when empty.
  std::string startFile;
};

struct SimulationReport {
  struct Stuck {
    std::string where;  // "file#id" of the object selected last
    int player = 0;     // whose turn it was
    int count = 0;
  };

  int runs = 0;
  std::map<std::string, int> endings;  // "file#id" of the object that launched it -> games
  std::map<std::string, Stuck> stuck;  // dead ends reached without an ending -> details
  // Games that never ended, grouped by the objects their loop goes through: the first game's
  // repeating cycle -> games; and how many other cycles through the same objects were seen.
  std::map<std::string, int> loops;
  std::map<std::string, int> loopVariants;
  std::vector<std::string> neverVisited;  // "file#id", in file and source order
  std::map<std::string, int> files;       // story file -> games that entered it
  int longest = 0;
  double average = 0;
  int64_t selections = 0;
  // Per player: input lines that player may be offered, and those the player chose at least once.
  std::vector<std::pair<int, int>> coverage;
  // Players who never acted again in the last part of a game that never ended.
  std::set<int> starvedPlayers;
  std::vector<std::string> notes;
  // Every choice edge of the sources (an object to one of its children), in source order, with
  // how often a game went that way.
  struct Edge {
    std::string file;
    std::string from;
    std::string to;
    int64_t taken = 0;
  };
  std::vector<Edge> edges;

  std::string ToText() const;
  // Every edge with its count, one "file#from -> to = count" a line: what `graph --coverage` reads.
  std::string EdgesText() const;
  // The edges the games never took, for the report (ToText lists the objects never visited).
  std::string NeverTakenText() const;
  bool Clean() const { return stuck.empty() && loops.empty() && neverVisited.empty() && starvedPlayers.empty(); }
};

// One game played by a script: the players' choices in order, each an object id or the text of a
// line offered (its button text or its text, in the story's first language).
struct ScriptedGame {
  struct Choice {
    std::string wanted;
    SourceLocation where;
  };
  int32_t seed = 1;
  std::vector<Choice> choices;
  std::string startFile;  // the first source's file when empty
  uint32_t maxPunchlines = 4;
  int maxSteps = 5000;
};

struct PlayedGame {
  // Each line shown, as "player 0: text" or "story: text", in order.
  std::vector<std::string> transcript;
  std::optional<std::string> ending;  // "file#id" of the object that launched it
  // The choice that was not offered, and what was: empty when the script played through.
  std::optional<size_t> refused;
  std::vector<std::string> offered;
  std::string currentFile;
  std::map<int32_t, int32_t> activeTags;    // tag hash -> players mask
  std::function<int32_t(int32_t)> counter;  // counter hash -> value (-1: none); valid until the next Play
};

// Plays seeded games of a story through the engine's Story: both players by bots, system lines
// and neutral turns chosen as the game system chooses them.
class Simulator {
 public:
  explicit Simulator(std::vector<StorySource> sources);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  SimulationReport Run(const SimulationOptions& options);
  // Plays the script's choices, the system's turns as the game plays them, and on after the last
  // choice until a player must choose again or the game ends.
  PlayedGame Play(const ScriptedGame& game);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace Quillmark::StoryTool
