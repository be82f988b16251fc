#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/StoryTestSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/system/FictionStateObject.h"
#include "engine/system/GameSystem.h"
#include "engine/system/IGameDataHolder.h"
#include "flow/SaveTestSupport.h"
#include "flow/loader/GameLoader.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"

namespace QuillmarkTest {

// The local player's side of the loop: records what it is offered and taps lines by index.
class TestPlayer : public FictionStateObject {
 public:
  struct Offer {
    std::vector<int32_t> indices;
    bool autoSelect = false;

    bool operator==(const Offer&) const = default;
    friend void PrintTo(const Offer& offer, std::ostream* out) {
      *out << "{" << ::testing::PrintToString(offer.indices) << (offer.autoSelect ? ", auto}" : ", wait}");
    }
  };

  std::vector<Offer> offers;
  std::vector<int32_t> cancelled;

  void MoveNext(const std::vector<IFictionObject*>& objects, bool, bool autoSelect) override {
    Offer offer{{}, autoSelect};
    for (const IFictionObject* obj : objects) offer.indices.push_back(obj->GetIdx());
    offers.push_back(offer);
  }
  void OnCancelSelect(IFictionObject* obj) override { cancelled.push_back(obj->GetIdx()); }
};

// A game data holder that writes one entry and remembers what it read back.
class TestHolder : public Platform::Component, public IGameDataHolder {
 public:
  int32_t value = 0;
  int loads = 0;

  void LoadData(const Nrbf::Hashtable& data) override {
    ++loads;
    if (const Nrbf::Value* saved = data.Find("HolderValue")) value = saved->As<int32_t>();
  }
  void SaveData(Nrbf::Hashtable& data) override { data.Set("HolderValue", value); }
};

// One story in memory, a persistent folder of the test, and a game scene (game system, loader,
// holder, player) that can be closed and opened again on the same folder, as a player quitting
// and coming back would.
//
// The story "main", one player:
//   0 node (start) -> 1 "Ask" | 2 "Leave" (input) -> 3 node -> 4 "Harbour" | 5 "Cliff" (input)
//   -> 6 node -> 1 | 2 ...
class GameLoaderFixture : public StoryFixture {
 protected:
  GameLoaderFixture() {
    Platform::DataFolders::SetPersistentPath(folder.path());
    source.Add("main", 1, [this] {
      return Objects(MakeNode().Start().Children({1, 2}), MakeLine("Ask").Player().Children({3}),
                     MakeLine("Leave").Player().Children({3}), MakeNode().Children({4, 5}),
                     MakeLine("Harbour").Player().Children({6}).Effects(HarbourEffects()),
                     MakeLine("Cliff").Player().Children({6}), MakeNode().Children({1, 2}));
    });
  }
  ~GameLoaderFixture() override {
    SaveIo::WaitIdle();
    Platform::DataFolders::SetPersistentPath({});
  }

  // Opens the game scene; manager null: the offline manager on the test's folder.
  void Open(std::unique_ptr<IDataManager> manager = nullptr, int32_t localPlayer = 0) {
    system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
    holder = &Platform::GameObject::Create("Holder").AddComponent<TestHolder>();
    loader = &Platform::GameObject::Create("Loader").AddComponent<GameLoader>();
    loader->SetFileSource(source);
    GameLoaderData settings;
    settings.file = "main";
    settings.player = localPlayer;
    loader->Initialize(settings);
    loader->SetDataManager(manager ? std::move(manager) : std::make_unique<OfflineDataManager>(folder.path()));
    player = &Platform::GameObject::Create("Player").AddComponent<TestPlayer>();
    Settle();
  }
  void Close() {
    SaveIo::WaitIdle();
    for (const char* name : {"Game System", "Holder", "Loader", "Player"})
      Platform::Object::Destroy(Platform::GameObject::Find(name));
    app.Step();
  }

  // Frames until the loop rests; the save thread's results are in before each frame.
  void Settle(int frames = 8) {
    for (int i = 0; i < frames; ++i) {
      SaveIo::WaitIdle();
      app.Step();
    }
  }
  void Tap(int32_t index) {
    system->Select(system->story()->fictionObjects().at(static_cast<size_t>(index)).get());
    Settle();
  }
  const TestPlayer::Offer& LastOffer() const { return player->offers.back(); }

  std::filesystem::path SavePath() const { return folder / OfflineDataManager::s_saveFileName; }
  std::shared_ptr<GameDataTable> SavedTable() const { return SaveFile::Read(SavePath()).value(); }
  static int32_t Turns(const GameDataTable& table) { return table.Find("Turns")->As<int32_t>(); }
  static int32_t LastIndex(const GameDataTable& table) {
    return table.Find("GameData")->AsClass().Get("lastPunchlineIdx").As<int32_t>();
  }
  std::shared_ptr<GameDataTable> LiveTable() const {
    std::shared_ptr<GameDataTable> table;
    loader->dataManager()->GetData([&](const std::shared_ptr<GameDataTable>& data) { table = data; });
    return table;
  }

  // Line 4 creates the checkpoint of this name; none when empty.
  IFictionObject::EffectList HarbourEffects() const {
    if (harbourCheckpoint.empty()) return {};
    auto effect = std::make_shared<Effects::CreateCheckpoint>();
    effect->name = harbourCheckpoint;
    return {effect};
  }

  ScopedFolder folder;
  std::string harbourCheckpoint;
  GameSystem* system = nullptr;
  GameLoader* loader = nullptr;
  TestHolder* holder = nullptr;
  TestPlayer* player = nullptr;
};

}  // namespace QuillmarkTest
