#include "flow/loader/GameLoader.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/settings/FictionRandom.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/story/IFictionObject.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "engine/story/StoryNrbf.h"
#include "engine/system/GameSystem.h"
#include "engine/system/IGameDataHolder.h"
#include "engine/texts/CodedWords.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/loader/PunchlineList.h"
#include "flow/save/ADataManager.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/MainThread.h"

namespace Quillmark {

namespace {

constexpr std::string_view kGameDataKey = "GameData";
constexpr std::string_view kTurnsKey = "Turns";
constexpr std::string_view kRandomStateKey = "RandomState";
constexpr std::string_view kPunchlinesKey = "punchlines";
constexpr std::string_view kSeedKey = "Seed";
constexpr std::string_view kRequestIdKey = "RequestID";

// A save that reads well but stands on an object the story no longer has.
class StoryChangedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

GameLoader::OnlineDataManagerFactory& OnlineFactory() {
  static GameLoader::OnlineDataManagerFactory s_factory;
  return s_factory;
}

std::string NameKey(int32_t player) { return "Name" + std::to_string(player); }

std::optional<int32_t> FindTurns(const GameDataTable& data) {
  const Nrbf::Value* turns = data.Find(kTurnsKey);
  if (!turns) return std::nullopt;
  if (const int32_t* count = turns->Get<int32_t>()) return *count;
  throw std::runtime_error("\"Turns\" holds " + turns->Describe() + " instead of a whole number");
}

// What a saved table asks for, read in full before anything is changed, so a table that cannot
// be resumed leaves the game, the random stream and the player settings as they were.
struct SavedGame {
  int32_t turns = 0;
  // A young game: the saved selection and player.
  int32_t lastPunchlineIdx = -1;
  int32_t player = 0;
  // The seed of the game's random stream, kept from the first save on (older saves lack it).
  std::optional<int32_t> seed;
  // An older one: the whole state.
  StoryData story;
  FictionRandom::State randomState{};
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

SavedGame ReadSavedGame(const GameDataTable& data, StoryFileSource& source) {
  SavedGame saved;
  saved.seed = FindSeed(data);
  const std::optional<int32_t> turns = FindTurns(data);
  if (!turns) throw std::runtime_error("it holds \"GameData\" but no \"Turns\"");
  saved.turns = *turns;
  const Nrbf::Value& entry = *data.Find(kGameDataKey);
  if (saved.turns <= 1) {
    // Only the selection and the player are used: the story is started over.
    try {
      const Nrbf::ClassObject* record = entry.FindClass(StoryNrbf::StoryDataType);
      if (!record)
        throw Nrbf::Error(std::string("expected ") + StoryNrbf::StoryDataType + ", found " + entry.Describe());
      saved.lastPunchlineIdx = record->Get("lastPunchlineIdx").As<int32_t>();
      saved.player = record->Get("player").As<int32_t>();
    } catch (const Nrbf::Error& e) {
      throw std::runtime_error(std::string("its \"GameData\" cannot be read: ") + e.what());
    }
    return saved;
  }
  const Nrbf::Value* random = data.Find(kRandomStateKey);
  if (!random)
    throw std::runtime_error("it holds \"GameData\" of " + std::to_string(saved.turns) +
                             " turns but no \"RandomState\"");
  try {
    saved.randomState = FictionRandom::StateFromValue(*random);
  } catch (const Nrbf::Error& e) {
    throw std::runtime_error(std::string("its \"RandomState\" cannot be read: ") + e.what());
  }
  try {
    saved.story = StoryNrbf::ToStoryData(entry, source);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("its \"GameData\" cannot be restored: ") + e.what());
  }
  if (!saved.story.story()) throw std::runtime_error("its \"GameData\" holds no story");
  CheckSelectedObject(saved.story);
  return saved;
}

uint32_t MaxPunchlines(int32_t value) { return static_cast<uint32_t>(std::max(value, 0)); }

}  // namespace

void GameLoader::SetOnlineDataManagerFactory(OnlineDataManagerFactory factory) { OnlineFactory() = std::move(factory); }

GameLoader::~GameLoader() = default;

void GameLoader::Initialize(const AdjustableObjectData& data) {
  const auto* settings = dynamic_cast<const GameLoaderData*>(&data);
  if (!settings) throw std::invalid_argument("the game loader takes a GameLoaderData record");
  m_input = std::make_shared<InputData>();
  m_input->file = settings->file;
  m_input->player = settings->player;
  m_input->maxPunchlines = settings->startMaxPunchlines;
  m_removeSaveAtStart = settings->removeSaveAtStart;

  const Nrbf::Value online = PlayerSettings::instance().Get("Online");
  if (const bool* flag = online.Get<bool>(); flag && *flag) {
    if (!OnlineFactory()) {
      m_dataManager.reset();
      throw std::runtime_error("an online game cannot be opened: no online data manager is registered");
    }
    m_dataManager = OnlineFactory()();
  } else {
    m_dataManager = std::make_unique<OfflineDataManager>();
  }
}

void GameLoader::SetDataManager(std::unique_ptr<IDataManager> manager) { m_dataManager = std::move(manager); }

void GameLoader::Start() { StartTask(LoadSequence()); }

Platform::Task GameLoader::LoadSequence() {
  m_game = Platform::FindObjectOfType<GameSystem>();
  m_gameDataHolders.clear();
  for (Platform::Component* component : Platform::FindObjectsOfType<Platform::Component>())
    if (dynamic_cast<IGameDataHolder*>(component)) m_gameDataHolders.emplace_back(component);

  // The scene's configuration hands out the settings records during this first frame.
  co_await Platform::NextFrame{};

  if (!m_game) {
    Fail("the scene has no game system");
    co_return;
  }
  if (!m_input) {
    Fail("the game loader has no \"Loader Data\" settings");
    co_return;
  }
  if (!m_dataManager) {
    Fail("the game loader has no data manager");
    co_return;
  }
  m_dataManager->PopulateInputData(m_input, [self = Platform::Ref<GameLoader>(this)] {
    if (GameLoader* live = self.Get()) live->LoadGame();
  });
}

void GameLoader::LoadGame() {
  if (!m_dataManager) return;
  try {
    m_dataManager->Load([self = Platform::Ref<GameLoader>(this)](const std::shared_ptr<GameDataTable>& table) {
      if (GameLoader* live = self.Get()) live->LoadCallback(table);
    });
  } catch (const SaveFile::DamagedSaveError& e) {
    std::string problem = e.what();
    if (const std::string prefix = e.file().string() + ": "; problem.starts_with(prefix))
      problem.erase(0, prefix.size());
    SetDamagedSaveAside(problem);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void GameLoader::SetDamagedSaveAside(const std::string& problem) {
  const std::string saved = SaveName();
  try {
    m_damagedAside = m_dataManager->SetDamagedSaveAside().value_or(std::filesystem::path());
  } catch (const std::exception& e) {
    // Left where it is, the file is still never written over: the game does not open.
    return Fail(saved + " cannot be read: it is damaged (" + problem + "), and " + e.what());
  }
  m_resume = Resume::Damaged;
  m_loadError = saved + " cannot be read: it is damaged (" + problem + ").";
  if (!m_damagedAside.empty())
    m_loadError += " It is kept aside as " + m_damagedAside.filename().string() + "; the next game starts anew.";
  Platform::Log::Error(m_loadError, gameObject().name);
}

void GameLoader::LoadCallback(const std::shared_ptr<GameDataTable>& data) {
  if (!m_input || m_resume != Resume::Pending) return;
  try {
    if (!data) throw std::runtime_error("the data manager handed over no table");
    if (!m_game) throw std::runtime_error("the scene has no game system");
    ResumeFrom(*data);
  } catch (const StoryChangedError& e) {
    // Kept for ResumeAtLastCheckpoint or StartAgain, which the player chooses between.
    m_resume = Resume::StoryChanged;
    m_loadError = SaveName() + " cannot be resumed: " + e.what();
    Platform::Log::Error(m_loadError, gameObject().name);
    return;
  } catch (const std::exception& e) {
    // A new game is NewGame from just before its story is started.
    Fail((m_resume == Resume::NewGame ? std::string("The new game cannot start: ")
                                      : SaveName() + " cannot be resumed: ") +
         e.what());
  }
  m_input.reset();
}

void GameLoader::ResumeAtLastCheckpoint() {
  if (!awaitingRestart() || !m_dataManager) return;
  const std::optional<std::string> checkpoint = m_dataManager->LastCheckpoint();
  if (!checkpoint) return;
  m_checkpointTried = true;
  try {
    m_dataManager->LoadCheckpoint(*checkpoint);
  } catch (const std::exception& e) {
    m_input.reset();
    return Fail("The checkpoint \"" + *checkpoint + "\" cannot be loaded: " + e.what());
  }
  m_resume = Resume::Pending;
  m_loadError.clear();
  LoadGame();
}

void GameLoader::StartAgain() {
  if (!awaitingRestart() || !m_dataManager) return;
  try {
    m_dataManager->KeepSaveAside();
  } catch (const std::exception& e) {
    m_input.reset();
    return Fail(e.what());
  }
  m_resume = Resume::Pending;
  m_loadError.clear();
  LoadGame();
}

bool GameLoader::CanResumeAtCheckpoint() const {
  return awaitingRestart() && !m_checkpointTried && m_dataManager && m_dataManager->LastCheckpoint();
}

void GameLoader::ResumeFrom(GameDataTable& data) {
  StoryFileSource& source = m_source ? *m_source : StoryFileSource::Default();
  if (!data.Contains(kGameDataKey)) {
    RefuseTableWithoutGameData(data);
    FictionRandom::InitState(m_input->seed);
    if (m_input->online) {
      m_game->ActivateOnline();
    } else {
      // A young game restarted from its save replays the same random draws.
      data.Set(kSeedKey, m_input->seed);
    }
    AddPlayerNamesToGameData(data);
    data.Set(kTurnsKey, int32_t{0});
    m_resume = Resume::NewGame;
    m_game->Start(m_input->file, m_input->player, MaxPunchlines(m_input->maxPunchlines));
    return;
  }

  SavedGame saved = ReadSavedGame(data, source);
  const int32_t seed = !m_input->online && saved.seed ? *saved.seed : m_input->seed;
  FictionRandom::InitState(seed);
  if (m_input->online) m_game->ActivateOnline();
  ExtractPlayerNameFromGameData(data);
  if (saved.turns <= 1) {
    // The story is played again from its start: what the holders saved of the first turn is
    // written afresh (kept, the conversation would hold that turn twice).
    std::vector<std::string> replayed;
    for (const auto& entry : data.entries())
      if (const std::string* key = entry.key.IsString() ? &entry.key.AsString() : nullptr;
          key && !IsGameWideKey(*key) && *key != kTurnsKey && *key != kSeedKey && *key != kGameDataKey)
        replayed.push_back(*key);
    for (const std::string& key : replayed) data.Remove(key);
    if (!m_input->online) data.Set(kSeedKey, seed);
    // A save made before any turn has no selection to replay: queuing -1 would hold the game in
    // its loading state, where no turn is ever saved again.
    if (saved.lastPunchlineIdx >= 0) m_game->QueueRestartSelection(saved.lastPunchlineIdx);
    m_resume = Resume::Restarted;
    m_game->Start(m_input->file, saved.player, MaxPunchlines(m_input->maxPunchlines));
    return;
  }

  FictionRandom::SetState(saved.randomState);
  m_justLoaded = true;
  if (data.Contains(CodedWords::s_formsKey)) CodedWords::instance();
  for (IGameDataHolder* holder : Holders()) holder->LoadData(data, *saved.story.story());
  m_resume = Resume::Restored;
  m_game->Load(saved.story);
}

bool GameLoader::IsLegitPlayerTurn(const IFictionObject* obj) const {
  const GameSystem* game = m_game.Get();
  if (!obj || !obj->isPlayerInput() || !game || !game->story()) return false;
  const bool playersTurn = game->player() == -1 || game->player() == game->story()->currentPlayer();
  return playersTurn && !game->loading() && !m_justLoaded;
}

void GameLoader::IncrementTurns(GameDataTable& data) {
  const int32_t turns = FindTurns(data).value_or(0);
  data.Set(kTurnsKey, turns + 1);
}

void GameLoader::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  async().Start();
  if (IsLegitPlayerTurn(obj))
    SaveSelection(obj);
  else
    async().MarkAsCompleted();
  m_justLoaded = false;
}

void GameLoader::SaveSelection(IFictionObject* obj) {
  if (!m_dataManager) return Veto("the turn cannot be saved: the game loader has no data manager");
  try {
    std::shared_ptr<GameDataTable> table;
    m_dataManager->GetData([&table](const std::shared_ptr<GameDataTable>& data) { table = data; });
    if (!table) throw std::runtime_error("the data manager handed over no table");
    m_turnsBeforeSave = FindTurns(*table).value_or(0);
    table->Set(kRandomStateKey, FictionRandom::StateToValue(FictionRandom::state()));
    IncrementTurns(*table);
    m_game->Save(*table);
    for (IGameDataHolder* holder : Holders()) holder->SaveData(*table);
    const Platform::Ref<GameLoader> self(this);
    m_saving = true;
    m_dataManager->Save(m_game->IndexOf(obj), table,
                        [self, mainThread = m_mainThread](const SaveOutcome& outcome,
                                                          const std::shared_ptr<GameDataTable>& additionalData) {
                          if (std::this_thread::get_id() == mainThread) {
                            if (GameLoader* live = self.Get()) live->SaveCallback(outcome, additionalData);
                            return;
                          }
                          Platform::MainThread::Post([self, outcome, additionalData] {
                            if (GameLoader* live = self.Get()) live->SaveCallback(outcome, additionalData);
                          });
                        });
  } catch (const std::exception& e) {
    Veto(std::string("the turn cannot be saved: ") + e.what());
  }
}

void GameLoader::SaveCallback(const SaveOutcome& outcome, const std::shared_ptr<GameDataTable>& additionalData) {
  m_saving = false;
  m_error = outcome.error;
  m_cancel = !outcome.saved();
  if (m_cancel && m_dataManager) {
    // The refused turn was counted in the table when it was filled.
    m_dataManager->GetData([this](const std::shared_ptr<GameDataTable>& table) {
      if (table) table->Set(kTurnsKey, m_turnsBeforeSave);
    });
  }
  if (outcome.code == SaveOutcome::Code::PartnerMovedFirst) {
    const Nrbf::Value* moves = additionalData ? additionalData->Find(kPunchlinesKey) : nullptr;
    try {
      if (!moves) throw Nrbf::Error("there is none");
      const std::vector<int32_t> indices = PunchlineList::Read(*moves);
      if (GameSystem* game = m_game.Get()) game->AddToQueue(indices);
    } catch (const Nrbf::Error& e) {
      Platform::Log::Error(std::string("The partner's moves (\"punchlines\") cannot be replayed: ") + e.what(),
                           gameObject().name);
    }
  }
  async().MarkAsCompleted();
}

void GameLoader::Veto(std::string error) {
  m_cancel = true;
  m_error = std::move(error);
  async().MarkAsCompleted();
}

void GameLoader::Fail(const std::string& problem) {
  m_resume = Resume::Failed;
  m_loadError = problem;
  Platform::Log::Error("The game is not opened: " + problem, gameObject().name);
}

std::string GameLoader::SaveName() const {
  if (const auto* manager = dynamic_cast<const ADataManager*>(m_dataManager.get()))
    return "The save " + manager->gameSaveFilePath().string();
  return "The saved game";
}

std::vector<IGameDataHolder*> GameLoader::Holders() const {
  std::vector<IGameDataHolder*> holders;
  // The coded words are made on first use, often after the holders were collected; they come
  // first, so that the conversation restored after them reads with what was decoded.
  IGameDataHolder* words = CodedWords::existing();
  if (words) holders.push_back(words);
  for (const auto& ref : m_gameDataHolders)
    if (auto* holder = dynamic_cast<IGameDataHolder*>(ref.Get()); holder && holder != words) holders.push_back(holder);
  return holders;
}

void GameLoader::AddPlayerNamesToGameData(GameDataTable& data) {
  const PlayerSettings& settings = PlayerSettings::instance();
  for (int32_t n = 1; n <= s_maxNamedPlayers; ++n)
    if (const std::string key = NameKey(n); settings.Contains(key)) data.Set(key, settings.Get(key));
}

void GameLoader::ExtractPlayerNameFromGameData(const GameDataTable& data) {
  PlayerSettings& settings = PlayerSettings::instance();
  for (int32_t n = 1; n <= s_maxNamedPlayers; ++n)
    if (const std::string key = NameKey(n); const Nrbf::Value* name = data.Find(key)) settings.Add(key, *name);
}

void GameLoader::CreateCheckpoint(const std::string& checkpointName) {
  m_lastCheckpoint = checkpointName;
  if (!m_dataManager) return;
  try {
    m_dataManager->CreateCheckpoint(checkpointName);
  } catch (const std::exception& e) {
    Platform::Log::Error("The checkpoint \"" + checkpointName + "\" is not created: " + e.what(), gameObject().name);
  }
}

void GameLoader::SetActiveCheckpoint(const std::string& checkpointName) { m_lastCheckpoint = checkpointName; }

void GameLoader::LoadLastCheckpoint() {
  if (!m_dataManager) return;
  try {
    m_dataManager->LoadCheckpoint(m_lastCheckpoint);
  } catch (const std::exception& e) {
    Platform::Log::Error("The checkpoint \"" + m_lastCheckpoint + "\" is not loaded: " + e.what(), gameObject().name);
  }
}

}  // namespace Quillmark
