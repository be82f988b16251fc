// The whole game loop with saving: full games of a generated story played through the game system
// and the game loader with zero delays (no presentation queue, automatic turns chained without
// frame waits; offline saves written crash-safe to a temporary folder), and the main-thread part
// of one save (the table filled, the story recorded and the file encoded, before the write goes
// to the save thread).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/story/Node.h"
#include "engine/story/Punchline.h"
#include "engine/story/StoryFileSource.h"
#include "engine/system/FictionStateObject.h"
#include "engine/system/GameSystem.h"
#include "engine/system/IGameDataHolder.h"
#include "flow/loader/GameLoader.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveIo.h"
#include "formats/nrbf/Collections.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/MainThread.h"
#include "platform/system/DataFolders.h"

namespace {

using namespace Quillmark;

// `turns` player turns of two lines each, a silent node after each, then the end:
//   0 node (start) -> 1 | 2 -> 3 node -> 4 | 5 -> 6 node -> ... -> last node (no children)
class ChainSource final : public StoryFileSource {
 public:
  explicit ChainSource(int turns) : m_turns(turns) {}
  int16_t LoadPlayers(const std::string&) override { return 1; }
  IStory::ObjectList LoadObjects(const std::string&, int32_t) override {
    IStory::ObjectList objects;
    auto start = std::make_unique<Node>();
    start->SetHashedTags({{Platform::StringToHash("Start"), false}});
    start->SetChildren({1, 2});
    objects.push_back(std::move(start));
    for (int32_t turn = 0; turn < m_turns; ++turn) {
      const int32_t node = 3 * turn + 3;
      for (int32_t i = 1; i <= 2; ++i) {
        auto line = std::make_unique<Punchline>();
        line->SetText("Line " + std::to_string(turn) + "." + std::to_string(i) + ": the lighthouse is dark again");
        line->SetIsPlayerInput(true);
        line->SetChildren({node});
        objects.push_back(std::move(line));
      }
      auto next = std::make_unique<Node>();
      if (turn + 1 < m_turns) next->SetChildren({node + 1, node + 2});
      objects.push_back(std::move(next));
    }
    return objects;
  }

 private:
  int m_turns;
};

// Plays the first offered line at once and notes the end.
class AutoPlayer final : public FictionStateObject {
 public:
  void MoveNext(const std::vector<IFictionObject*>& objects, bool, bool autoSelect) override {
    if (!autoSelect && !objects.empty()) offered = objects.front();
  }
  void OnDeadEnd(bool) override { over = true; }
  IFictionObject* offered = nullptr;
  bool over = false;
};

// The conversation's share of the table: one entry per message shown so far.
class MessageHolder final : public Platform::Component, public IGameDataHolder {
 public:
  int messages = 0;
  void LoadData(const Nrbf::Hashtable&) override {}
  void SaveData(Nrbf::Hashtable& data) override {
    std::vector<Nrbf::Value> items;
    items.reserve(static_cast<size_t>(messages));
    for (int i = 0; i < messages; ++i) items.push_back(Nrbf::Value::String("Message " + std::to_string(i)));
    data.Set("Messages", Nrbf::MakeList(Nrbf::ElementType::String(), std::move(items)));
  }
};

class BenchFolder {
 public:
  BenchFolder() : m_path(std::filesystem::temp_directory_path() / ("quillmark-loop-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_path);
    Platform::DataFolders::SetPersistentPath(m_path);
  }
  ~BenchFolder() {
    Quillmark::SaveIo::WaitIdle();
    Platform::DataFolders::SetPersistentPath({});
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// One game scene: the game system, the loader on the offline manager, a holder and the player.
struct Scene {
  Scene(StoryFileSource& source, const std::filesystem::path& folder, int messages = 0) {
    system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
    system->SetMaxStackAuthorized(1u << 20);
    holder = &Platform::GameObject::Create("Holder").AddComponent<MessageHolder>();
    holder->messages = messages;
    loader = &Platform::GameObject::Create("Loader").AddComponent<GameLoader>();
    loader->SetFileSource(source);
    GameLoaderData settings;
    settings.file = "Bench/Chain";
    loader->Initialize(settings);
    loader->SetDataManager(std::make_unique<OfflineDataManager>(folder));
    player = &Platform::GameObject::Create("Player").AddComponent<AutoPlayer>();
  }
  ~Scene() {
    SaveIo::WaitIdle();
    for (Platform::Component* c : std::initializer_list<Platform::Component*>{system, holder, loader, player})
      Platform::Object::Destroy(&c->gameObject());
  }
  // One frame with the save thread's results in; then the offered line is tapped.
  void Frame(Platform::Application& app) {
    SaveIo::WaitIdle();
    app.Step();
    if (IFictionObject* line = player->offered) {
      player->offered = nullptr;
      system->Select(line);
    }
  }

  GameSystem* system = nullptr;
  MessageHolder* holder = nullptr;
  GameLoader* loader = nullptr;
  AutoPlayer* player = nullptr;
};

void BM_FullGame(benchmark::State& state) {
  const int turns = static_cast<int>(state.range(0));
  BenchFolder folder;
  ChainSource source(turns);
  Platform::Application app;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(folder.path() / OfflineDataManager::s_saveFileName);
    state.ResumeTiming();
    {
      Scene scene(source, folder.path());
      while (!scene.player->over) {
        scene.Frame(app);
        if (++frames > 1000000) throw std::logic_error("the game never ended");
      }
    }
    app.Step();
  }
  state.counters["games_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["frames_per_game"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * turns);
}
// Wall-clock time: each turn's save is flushed to the device on the save thread, and the next turn
// waits for it.
BENCHMARK(BM_FullGame)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one saved turn costs the frame: OnSelect up to the hand-over to the save thread.
void BM_SaveOnMainThread(benchmark::State& state) {
  BenchFolder folder;
  ChainSource source(200);
  Platform::Application app;
  Scene scene(source, folder.path(), static_cast<int>(state.range(0)));
  for (int i = 0; i < 100 && !scene.player->offered; ++i) {
    SaveIo::WaitIdle();
    app.Step();
  }
  IFictionObject* line = scene.player->offered;
  if (!line || !scene.loader->IsLegitPlayerTurn(line)) throw std::logic_error("no player turn to save");
  for (auto _ : state) {
    scene.loader->OnSelect(line);
    state.PauseTiming();
    SaveIo::WaitIdle();
    Platform::MainThread::Drain();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveOnMainThread)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
