#include "flow/loader/Resumption.h"

#include <exception>
#include <stdexcept>

#include "engine/story/Story.h"
#include "engine/story/StoryNrbf.h"
#include "engine/texts/CodedWords.h"

namespace Quillmark::Resumption {

namespace {

constexpr std::string_view kRequestIdKey = "RequestID";

// A save that reads well but stands on an object the story no longer has.
class StoryChangedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The keys that outlive the turns of a game: the character names the loader copies in at start,
// online the request counter.
bool IsGameWideKey(const std::string& key) {
  return key == kRequestIdKey || (key.starts_with("Name") && key.size() > 4);
}

// A table without "GameData" is a new game only while it holds nothing that a saved turn writes.
void RefuseTableWithoutGameData(const GameDataTable& data) {
  for (const auto& entry : data.entries()) {
    const std::string* key = entry.key.IsString() ? &entry.key.AsString() : nullptr;
    if (key && IsGameWideKey(*key)) continue;
    throw std::runtime_error("it holds " + (key ? "\"" + *key + "\"" : entry.key.Describe()) +
                             " but no \"GameData\": it is damaged");
  }
}

std::optional<int32_t> FindSeed(const GameDataTable& data) {
  const Nrbf::Value* seed = data.Find(kSeedKey);
  if (!seed) return std::nullopt;
  if (const int32_t* value = seed->Get<int32_t>()) return *value;
  throw std::runtime_error("\"Seed\" holds " + seed->Describe() + " instead of a whole number");
}

// The object a restored save was selecting must be one of the story's input lines: out of range it
// cannot be selected, and anything else is the inert node the story keeps where an object was
// removed.
void CheckSelectedObject(const StoryData& saved) {
  const Story& story = *saved.story();
  const auto& objects = story.fictionObjects();
  const int32_t index = saved.lastPunchlineIdx();
  if (index < 0 || static_cast<size_t>(index) >= objects.size())
    throw std::runtime_error("its \"GameData\" names object " + std::to_string(index) +
                             " (\"lastPunchlineIdx\") as the selection, but " + story.file() + " has objects 0 to " +
                             std::to_string(static_cast<int64_t>(objects.size()) - 1));
  if (!objects[static_cast<size_t>(index)]->isPlayerInput())
    throw StoryChangedError("the story was changed since this save: the line it was playing (object " +
                            std::to_string(index) + " of " + story.file() + ") was removed");
}

NewGame DecideNewGame(const GameDataTable& data, const InputData& input) {
  RefuseTableWithoutGameData(data);
  NewGame plan;
  plan.seed = input.seed;
  if (!input.online) plan.keptSeed = input.seed;
  return plan;
}

// Only the selection and the player are used: the story is started over.
Restart DecideRestart(const GameDataTable& data, const Nrbf::Value& entry, int32_t seed, const InputData& input) {
  Restart plan;
  plan.seed = seed;
  if (!input.online) plan.keptSeed = seed;
  try {
    const Nrbf::ClassObject* record = entry.FindClass(StoryNrbf::StoryDataType);
    if (!record) throw Nrbf::Error(std::string("expected ") + StoryNrbf::StoryDataType + ", found " + entry.Describe());
    // A save made before any turn has no selection to replay: queuing -1 would hold the game in its
    // loading state, where no turn is ever saved again.
    if (const int32_t selection = record->Get("lastPunchlineIdx").As<int32_t>(); selection >= 0)
      plan.selection = selection;
    plan.player = record->Get("player").As<int32_t>();
  } catch (const Nrbf::Error& e) {
    throw std::runtime_error(std::string("its \"GameData\" cannot be read: ") + e.what());
  }
  for (const auto& saved : data.entries())
    if (const std::string* key = saved.key.IsString() ? &saved.key.AsString() : nullptr;
        key && !IsGameWideKey(*key) && *key != kTurnsKey && *key != kSeedKey && *key != kGameDataKey)
      plan.droppedKeys.push_back(*key);
  return plan;
}

Restore DecideRestore(const GameDataTable& data, const Nrbf::Value& entry, int32_t seed, int32_t turns,
                      StoryFileSource& source) {
  Restore plan;
  plan.seed = seed;
  const Nrbf::Value* random = data.Find(kRandomStateKey);
  if (!random)
    throw std::runtime_error("it holds \"GameData\" of " + std::to_string(turns) + " turns but no \"RandomState\"");
  try {
    plan.randomState = FictionRandom::StateFromValue(*random);
  } catch (const Nrbf::Error& e) {
    throw std::runtime_error(std::string("its \"RandomState\" cannot be read: ") + e.what());
  }
  try {
    plan.story = StoryNrbf::ToStoryData(entry, source);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("its \"GameData\" cannot be restored: ") + e.what());
  }
  if (!plan.story.story()) throw std::runtime_error("its \"GameData\" holds no story");
  CheckSelectedObject(plan.story);
  plan.codedWords = data.Contains(CodedWords::s_formsKey);
  return plan;
}

}  // namespace

std::optional<int32_t> SavedTurns(const GameDataTable& data) {
  const Nrbf::Value* turns = data.Find(kTurnsKey);
  if (!turns) return std::nullopt;
  if (const int32_t* count = turns->Get<int32_t>()) return *count;
  throw std::runtime_error("\"Turns\" holds " + turns->Describe() + " instead of a whole number");
}

Plan Decide(const GameDataTable& data, const InputData& input, StoryFileSource& source) {
  try {
    const Nrbf::Value* entry = data.Find(kGameDataKey);
    if (!entry) return DecideNewGame(data, input);
    const std::optional<int32_t> savedSeed = FindSeed(data);
    const std::optional<int32_t> turns = SavedTurns(data);
    if (!turns) throw std::runtime_error("it holds \"GameData\" but no \"Turns\"");
    const int32_t seed = !input.online && savedSeed ? *savedSeed : input.seed;
    if (*turns <= 1) return DecideRestart(data, *entry, seed, input);
    return DecideRestore(data, *entry, seed, *turns, source);
  } catch (const StoryChangedError& e) {
    return StoryChanged{e.what()};
  } catch (const std::exception& e) {
    return Refused{e.what()};
  }
}

Damaged Decide(const SaveFile::DamagedSaveError& error) {
  std::string problem = error.what();
  if (const std::string prefix = error.file().string() + ": "; problem.starts_with(prefix))
    problem.erase(0, prefix.size());
  return Damaged{std::move(problem)};
}

}  // namespace Quillmark::Resumption
