// The turn loop's cost: one turn through the game system (story move-next, participants told,
// selection offered to every participant and applied) with N participants, and how many frames a
// turn takes under the automatic-selection limit.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/story/Node.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "engine/system/FictionStateObject.h"
#include "engine/system/GameSystem.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

namespace {

using namespace Quillmark;

// Two objects that follow each other for ever: silent nodes (system turns) or player lines.
class LoopSource final : public StoryFileSource {
 public:
  explicit LoopSource(bool playerLines) : m_playerLines(playerLines) {}
  int16_t LoadPlayers(const std::string&) override { return 1; }
  IStory::ObjectList LoadObjects(const std::string&, int32_t) override {
    IStory::ObjectList objects;
    for (int32_t i = 0; i < 2; ++i) {
      std::unique_ptr<IFictionObject> obj;
      if (m_playerLines) {
        auto line = std::make_unique<Punchline>();
        line->SetText("line " + std::to_string(i));
        line->SetIsPlayerInput(true);
        obj = std::move(line);
      } else {
        obj = std::make_unique<Node>();
      }
      obj->SetChildren({1 - i});
      if (i == 0) obj->SetHashedTags({{Platform::StringToHash("Start"), false}});
      objects.push_back(std::move(obj));
    }
    return objects;
  }

 private:
  bool m_playerLines;
};

// A participant that agrees at once, counts selections and keeps the last offer.
class Listener final : public FictionStateObject {
 public:
  void OnSelect(IFictionObject* obj) override {
    FictionStateObject::OnSelect(obj);
    ++selections;
  }
  void MoveNext(const std::vector<IFictionObject*>& objects, bool, bool) override {
    offered = objects.empty() ? nullptr : objects.front();
    ++offers;
  }
  IFictionObject* offered = nullptr;
  int64_t offers = 0;
  int64_t selections = 0;
};

struct Game {
  explicit Game(bool playerLines, int participants, uint32_t maxStack = GameSystem::maxStackDefaultValue())
      : source(playerLines) {
    for (int i = 0; i < participants; ++i)
      listeners.push_back(&Platform::GameObject::Create("Participant").AddComponent<Listener>());
    system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
    system->SetMaxStackAuthorized(maxStack);
    system->Start("Bench/Loop", 0, 0);
  }
  LoopSource source;
  Platform::Application app;
  std::vector<Listener*> listeners;
  GameSystem* system = nullptr;
};

// System turns: with the default limit every frame applies exactly one automatic selection.
void BM_SystemTurnPerFrame(benchmark::State& state) {
  const int participants = static_cast<int>(state.range(0));
  Game game(false, participants > 0 ? participants : 1);
  const Listener& counter = *game.listeners.front();
  const int64_t before = counter.selections;
  for (auto _ : state) game.app.Step();
  const auto turns = static_cast<double>(counter.selections - before);
  state.counters["frames_per_turn"] = turns > 0 ? static_cast<double>(state.iterations()) / turns : 0;
  state.SetItemsProcessed(counter.selections - before);
}
BENCHMARK(BM_SystemTurnPerFrame)->Arg(1)->Arg(8)->Arg(64);

// Player turns: the player's choice is applied and the next one offered within the Select call
// when every participant agrees at once (no frame needed).
void BM_PlayerTurn(benchmark::State& state) {
  const int participants = static_cast<int>(state.range(0));
  Game game(true, participants > 0 ? participants : 1);
  Listener& display = *game.listeners.front();
  int64_t frames = 0;
  for (auto _ : state) {
    const int64_t before = display.offers;
    game.system->Select(display.offered);
    while (display.offers == before) {
      game.app.Step();
      ++frames;
      if (frames > 1000000) throw std::logic_error("the next turn never came");
    }
  }
  state.counters["frames_per_turn"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerTurn)->Arg(1)->Arg(8)->Arg(64);

// Automatic turns under a higher limit: limit − 1 selections chain inside one frame and the next
// waits, so a frame carries `limit` turns and the chain nests that deep.
void BM_ChainedSystemTurns(benchmark::State& state) {
  Game game(false, 8, static_cast<uint32_t>(state.range(0)));
  const Listener& counter = *game.listeners.front();
  const int64_t before = counter.selections;
  for (auto _ : state) game.app.Step();
  const auto turns = counter.selections - before;
  state.counters["turns_per_frame"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(turns);
}
BENCHMARK(BM_ChainedSystemTurns)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
