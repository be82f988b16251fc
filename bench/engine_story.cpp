// The cost of one story turn: a move-next that offers the next lines and the selection of one,
// on a generated story of menus, with tag and counter conditions and tag and counter effects.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/Effect.h"
#include "engine/story/Node.h"
#include "engine/story/PersistentDataFolder.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/Writer.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"

namespace {

using namespace Quillmark;

class AddTagsAndCount final : public Effects::Effect {
 public:
  AddTagsAndCount(int32_t tag, int32_t counter) : m_tag(tag), m_counter(counter) {}
  std::unique_ptr<Effect> Clone() const override { return std::make_unique<AddTagsAndCount>(*this); }
  std::string_view TypeName() const override { return "AddTagsAndCount"; }

 protected:
  void Execute() override {
    story->AddTags({m_tag}, PlayersMask());
    story->UpdateCounter(m_counter, 1, false, u'+');
  }

 private:
  int32_t m_tag;
  int32_t m_counter;
};

// `menus` menus in a ring; each menu is a system line followed by `choices` player lines, each
// with a tag condition that is always met, a counter condition and an effect.
class GeneratedStory final : public StoryFileSource {
 public:
  GeneratedStory(int menus, int choices, int16_t players) : m_menus(menus), m_choices(choices), m_players(players) {}

  int16_t LoadPlayers(const std::string&) override { return m_players; }
  IStory::ObjectList LoadObjects(const std::string&, int32_t) override {
    const int32_t start = Platform::StringToHash("Start");
    const int32_t seen = Platform::StringToHash("Seen");
    const int32_t never = Platform::StringToHash("Never");
    const int32_t turns = Platform::StringToHash("turns");
    const int32_t stride = m_choices + 1;
    IStory::ObjectList objects;
    for (int menu = 0; menu < m_menus; ++menu) {
      auto line = std::make_unique<Punchline>();
      line->SetText("Menu " + std::to_string(menu));
      if (menu == 0) line->SetHashedTags({{start, false}});
      std::vector<int32_t> children;
      for (int c = 0; c < m_choices; ++c) children.push_back(menu * stride + 1 + c);
      line->SetChildren(std::move(children));
      objects.push_back(std::move(line));
      for (int c = 0; c < m_choices; ++c) {
        auto choice = std::make_unique<Punchline>();
        choice->SetText("Choice " + std::to_string(c));
        choice->SetIsPlayerInput(true);
        choice->SetPriority(static_cast<uint8_t>(c % 3));
        choice->mask().SetValue(m_players > 1 ? (c % 2 == 0 ? 0b01 : 0b11) : -1);
        choice->SetHashedTags({{never, true}});
        choice->SetCounters({{turns, Counter::GreaterOrEqual, 0}});
        choice->SetEffects({std::make_shared<AddTagsAndCount>(seen, turns)});
        choice->SetChildren({((menu + 1) % m_menus) * stride});
        objects.push_back(std::move(choice));
      }
    }
    return objects;
  }

 private:
  int m_menus;
  int m_choices;
  int16_t m_players;
};

struct Bench {
  explicit Bench(int menus, int choices, int16_t players, bool randomize)
      : root(std::filesystem::temp_directory_path() / "quillmark-bench-story"), source(menus, choices, players) {
    PersistentDataFolder::SetRoot(root);
    story = std::make_unique<Story>("Bench", 4, randomize, source);
    story->AddCounter(Platform::StringToHash("turns"), 0, false, u'n', 0, 0);
  }
  ~Bench() {
    story.reset();
    std::filesystem::remove_all(root);
  }

  // One turn: what comes next, then the first of it.
  void Turn() {
    MoveNextResult result;
    app.StartTask(story->MoveNext(result));
    story->Select(result.result->front());
  }

  std::filesystem::path root;
  Platform::Application app;
  GeneratedStory source;
  std::unique_ptr<Story> story;
};

void Run(benchmark::State& state, int16_t players, bool randomize) {
  Bench bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), players, randomize);
  int64_t turns = 0;
  for (auto _ : state) {
    bench.Turn();
    // A frame now and then, as the game has, so finished tasks are let go.
    if (++turns % 64 == 0) bench.app.Step();
  }
  state.SetItemsProcessed(turns);
  // Seconds per turn, shown with its SI prefix (ns, us).
  state.counters["per_turn"] =
      benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::kIs1000);
}

void BM_TurnOnePlayer(benchmark::State& state) { Run(state, 1, false); }
void BM_TurnTwoPlayersShuffled(benchmark::State& state) { Run(state, 2, true); }

// The story's part of a saved turn on a 2 000-object file: the keyed form, as a graph, as bytes.
void BM_SaveStory(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)), 4, 1, false);
  for (int i = 0; i < 10; ++i) bench.Turn();
  for (auto _ : state) benchmark::DoNotOptimize(Nrbf::Write(StoryNrbf::FromStoryRecord(bench.story->Save())));
}

// Bytes held per loaded object: the heap a file's objects take (glibc's count of bytes in use),
// divided by their count.
void BM_LoadedObjectBytes(benchmark::State& state) {
  GeneratedStory source(static_cast<int>(state.range(0)), 4, 1);
  int64_t objects = 0, bytes = 0;
  for (auto _ : state) {
    const auto before = static_cast<int64_t>(mallinfo2().uordblks);
    IStory::ObjectList loaded = source.LoadObjects("Bench", 0);
    bytes = static_cast<int64_t>(mallinfo2().uordblks) - before;
    objects = static_cast<int64_t>(loaded.size());
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["bytes_per_object"] = static_cast<double>(bytes) / static_cast<double>(objects);
}

}  // namespace

// 20 and 20,000 menus of four choices: stories of 100 and 100,000 objects.
BENCHMARK(BM_TurnOnePlayer)->Args({20, 4})->Args({20000, 4})->Args({50, 16});
BENCHMARK(BM_LoadedObjectBytes)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TurnTwoPlayersShuffled)->Args({20, 4})->Args({20000, 4});
BENCHMARK(BM_SaveStory)->Arg(400)->Unit(benchmark::kMicrosecond);
