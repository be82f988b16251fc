#pragma once

// How a game scene resumes from what the data manager loaded, decided before anything is done: the
// saved table (and the story it names) in, a plan out. The game loader carries the plan out; the
// decision itself touches no game, random stream, setting or file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/settings/FictionRandom.h"
#include "engine/story/StoryData.h"
#include "flow/save/GameDataTable.h"
#include "flow/save/InputData.h"
#include "flow/save/SaveFile.h"

namespace Quillmark {

class StoryFileSource;

namespace Resumption {

inline constexpr std::string_view kGameDataKey = "GameData";
inline constexpr std::string_view kTurnsKey = "Turns";
inline constexpr std::string_view kRandomStateKey = "RandomState";
inline constexpr std::string_view kSeedKey = "Seed";

// No game was saved yet: the story starts from its beginning for the local player.
struct NewGame {
  int32_t seed = 0;
  // Written under "Seed" (offline), so that a young game restarted from its save draws the same.
  std::optional<int32_t> keptSeed;
};

// A young game (0 or 1 saved turns): the story starts over and replays the saved selection.
struct Restart {
  int32_t seed = 0;
  std::optional<int32_t> keptSeed;
  int32_t player = 0;
  // None for a save made before any turn: there is nothing to replay.
  std::optional<int32_t> selection;
  // What the holders saved of the first turn, written afresh by the replay (kept, the conversation
  // would hold that turn twice).
  std::vector<std::string> droppedKeys;
};

// An older game: the whole state comes back.
struct Restore {
  int32_t seed = 0;
  StoryData story;
  FictionRandom::State randomState{};
  // The table holds decoded words: they exist before the holders read it.
  bool codedWords = false;
};

// The save reads well but stands on an object the story no longer has: nothing starts until the
// player chooses the last checkpoint or a new game.
struct StoryChanged {
  std::string problem;
};

// The save cannot be resumed: nothing starts and nothing is changed.
struct Refused {
  std::string problem;
};

using Plan = std::variant<NewGame, Restart, Restore, StoryChanged, Refused>;

// The save file's bytes are no save: it is set aside and, as after StoryChanged, the player chooses.
struct Damaged {
  std::string problem;
};

// The plan for a loaded table. Reads it in full, so that a table that cannot be resumed is Refused
// (a table with "GameData" but without "Turns", or without "RandomState" from two turns on, or whose
// selected object is out of range; a table without "GameData" that holds more than character names)
// before the loader changes anything. An offline game starts from its saved "Seed" when it has one.
Plan Decide(const GameDataTable& data, const InputData& input, StoryFileSource& source);
// The plan for a save file that could not be loaded because it is damaged; the problem without the
// file's name, which the loader says its own way.
Damaged Decide(const SaveFile::DamagedSaveError& error);

// The saved "Turns" (none when missing); throws std::runtime_error when it is no whole number.
std::optional<int32_t> SavedTurns(const GameDataTable& data);

}  // namespace Resumption
}  // namespace Quillmark
