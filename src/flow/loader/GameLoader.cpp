/*
 * Takes a game from the opening of its scene through its saved turns. Start runs a coroutine that
 * finds the game system and the data holders, then has the data manager fill in the start
 * parameters and load the table. LoadCallback gets a plan from Resumption::Decide, and the
 * matching CarryOut overload applies it. After that OnSelect saves the turns that count and
 * completes its async operation, directly or through SaveCallback or Veto. m_resume holds the
 * stage of the load and decides which calls are still accepted.
 */
#include "flow/loader/GameLoader.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "engine/settings/FictionRandom.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/story/IFictionObject.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "engine/system/GameSystem.h"
#include "engine/system/IGameDataHolder.h"
#include "engine/texts/CodedWords.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/loader/PunchlineList.h"
#include "flow/loader/Resumption.h"
#include "flow/save/ADataManager.h"
#include "flow/save/OfflineDataManager.h"
#include "flow/save/SaveFile.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/MainThread.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

namespace {

constexpr std::string_view kPunchlinesKey = "punchlines";

// A function-local static is built on first use, so a factory registered during another unit's
// static initialisation is kept.
GameLoader::OnlineDataManagerFactory& OnlineFactory() {
  static GameLoader::OnlineDataManagerFactory s_factory;
  return s_factory;
}

std::string NameKey(int32_t player) { return "Name" + std::to_string(player); }

// A negative limit becomes 0; cast directly, -1 would turn into 4294967295.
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
  // Only a stored bool that is true selects the online manager; a value of another type counts as
  // offline.
  if (const bool* flag = online.Get<bool>(); flag && *flag) {
    if (!OnlineFactory()) {
      // Any earlier manager is dropped before the throw, so that LoadSequence finds none and fails
      // instead of opening the game with it.
      m_dataManager.reset();
      throw std::runtime_error("an online game cannot be opened: no online data manager is registered");
    }
    m_dataManager = OnlineFactory()();
  } else {
    m_dataManager = std::make_unique<OfflineDataManager>();
  }
}

void GameLoader::Requires(Platform::RequirementList& requirements) { requirements.Need<GameSystem>("GameSystem"); }

void GameLoader::SetDataManager(std::unique_ptr<IDataManager> manager) { m_dataManager = std::move(manager); }

void GameLoader::Start() { StartTask(LoadSequence()); }

Platform::Task GameLoader::LoadSequence() {
  m_game = Platform::FindObjectOfType<GameSystem>();
  m_gameDataHolders.clear();
  // Any number of holders, none required: each saves and restores its own part.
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
  // The callback holds a Ref, not a bare pointer, so an answer that comes after the loader is gone
  // does nothing.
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
    // Damage has its own way out because it can leave the game waiting for the player's choice,
    // with m_input kept for the next attempt; the handler below ends in Failed.
    CarryOut(Resumption::Decide(e));
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void GameLoader::LoadCallback(const std::shared_ptr<GameDataTable>& data) {
  // A table is accepted only while the state is Pending. ResumeAtLastCheckpoint and StartAgain set
  // that state again to let one more through.
  if (!m_input || m_resume != Resume::Pending) return;
  try {
    if (!data) throw std::runtime_error("the data manager handed over no table");
    if (!m_game) throw std::runtime_error("the scene has no game system");
    const Resumption::Plan plan =
        Resumption::Decide(*data, *m_input, m_source ? *m_source : StoryFileSource::Default());
    // The overload is picked by the plan's type. An exception thrown while a plan is carried out
    // is caught below, where Fail overwrites whatever state the overload had already set.
    std::visit([this, &data](const auto& step) { CarryOut(step, *data); }, plan);
  } catch (const std::exception& e) {
    // A new game is NewGame from just before its story is started.
    Fail((m_resume == Resume::NewGame ? std::string("The new game cannot start: ")
                                      : SaveName() + " cannot be resumed: ") +
         e.what());
  }
  // Kept while the player chooses between ResumeAtLastCheckpoint and StartAgain.
  if (!awaitingRestart()) m_input.reset();
}

void GameLoader::ResumeAtLastCheckpoint() {
  if (!awaitingRestart() || !m_dataManager) return;
  const std::optional<std::string> checkpoint = m_dataManager->LastCheckpoint();
  if (!checkpoint) return;
  // Set before the copy is tried, so that CanResumeAtCheckpoint does not offer a checkpoint again
  // when it leads back to a changed or damaged save.
  m_checkpointTried = true;
  try {
    m_dataManager->LoadCheckpoint(*checkpoint);
  } catch (const std::exception& e) {
    // The choice is over: Fail leaves the awaiting state, so neither way of restarting is open and
    // the input has no further use.
    m_input.reset();
    return Fail("The checkpoint \"" + *checkpoint + "\" cannot be loaded: " + e.what());
  }
  // Must come before LoadGame, because LoadCallback ignores a table in any other state.
  m_resume = Resume::Pending;
  m_loadError.clear();
  LoadGame();
}

void GameLoader::StartAgain() {
  if (!awaitingRestart() || !m_dataManager) return;
  try {
    // Done before LoadGame, which would otherwise meet the same save again. If it throws, no new
    // game is started.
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

void GameLoader::CarryOut(const Resumption::NewGame& plan, GameDataTable& data) {
  // Seeding comes before Start, so that what is drawn while the story starts follows from the
  // plan's seed.
  FictionRandom::InitState(plan.seed);
  if (m_input->online) m_game->ActivateOnline();
  if (plan.keptSeed) data.Set(Resumption::kSeedKey, *plan.keptSeed);
  AddPlayerNamesToGameData(data);
  data.Set(Resumption::kTurnsKey, int32_t{0});
  m_resume = Resume::NewGame;
  m_game->Start(m_input->file, m_input->player, MaxPunchlines(m_input->maxPunchlines));
}

void GameLoader::CarryOut(const Resumption::Restart& plan, GameDataTable& data) {
  FictionRandom::InitState(plan.seed);
  if (m_input->online) m_game->ActivateOnline();
  // The saved names go into the player settings before the story starts, so they are in place for
  // its first lines.
  ExtractPlayerNameFromGameData(data);
  // Keys are dropped before the seed is written, so a kept seed stays in the table even if its key
  // is among those dropped.
  for (const std::string& key : plan.droppedKeys) data.Remove(key);
  if (plan.keptSeed) data.Set(Resumption::kSeedKey, *plan.keptSeed);
  // Queued ahead of Start, so the selection to replay is already waiting when the story begins.
  if (plan.selection) m_game->QueueRestartSelection(*plan.selection);
  m_resume = Resume::Restarted;
  m_game->Start(m_input->file, plan.player, MaxPunchlines(m_input->maxPunchlines));
}

void GameLoader::CarryOut(const Resumption::Restore& plan, GameDataTable& data) {
  FictionRandom::InitState(plan.seed);
  if (m_input->online) m_game->ActivateOnline();
  ExtractPlayerNameFromGameData(data);
  // The saved state has to follow InitState, which would otherwise put the stream back to its
  // beginning.
  FictionRandom::SetState(plan.randomState);
  // Keeps the re-selection after the restore from being saved as a new turn: IsLegitPlayerTurn
  // refuses while this is set, and OnSelect clears it at its end. It is set before Load so that a
  // selection made during that call is covered too.
  m_justLoaded = true;
  // Called for its side effect: it creates the coded words, so that Holders finds them through
  // existing() and they receive their saved data.
  if (plan.codedWords) CodedWords::instance();
  for (IGameDataHolder* holder : Holders()) holder->LoadData(data, *plan.story.story());
  m_resume = Resume::Restored;
  m_game->Load(plan.story);
}

void GameLoader::CarryOut(const Resumption::StoryChanged& plan, GameDataTable&) {
  // Does not go through Fail, since Failed would close the choice between checkpoint and new
  // start.
  m_resume = Resume::StoryChanged;
  m_loadError = SaveName() + " cannot be resumed: " + plan.problem;
  Platform::Log::Error(m_loadError, gameObject().name);
}

void GameLoader::CarryOut(const Resumption::Refused& plan, GameDataTable&) {
  Fail(SaveName() + " cannot be resumed: " + plan.problem);
}

void GameLoader::CarryOut(const Resumption::Damaged& plan) {
  const std::string saved = SaveName();
  try {
    // When the manager reports no new place the path stays empty, and the message below leaves out
    // where the file is kept.
    m_damagedAside = m_dataManager->SetDamagedSaveAside().value_or(std::filesystem::path());
  } catch (const std::exception& e) {
    // Left where it is, the file is still never written over: the game does not open.
    return Fail(saved + " cannot be read: it is damaged (" + plan.problem + "), and " + e.what());
  }
  m_resume = Resume::Damaged;
  m_loadError = saved + " cannot be read: it is damaged (" + plan.problem + ").";
  if (!m_damagedAside.empty())
    m_loadError += " It is kept aside as " + m_damagedAside.filename().string() + "; the next game starts anew.";
  Platform::Log::Error(m_loadError, gameObject().name);
}

bool GameLoader::IsLegitPlayerTurn(const IFictionObject* obj) const {
  const GameSystem* game = m_game.Get();
  if (!obj || !obj->isPlayerInput() || !game || !game->story()) return false;
  // With player() at -1 every turn counts as local. Otherwise the numbers must match: player 2
  // saves nothing while the current player is 1.
  const bool playersTurn = game->player() == -1 || game->player() == game->story()->currentPlayer();
  return playersTurn && !game->loading() && !m_justLoaded;
}

void GameLoader::IncrementTurns(GameDataTable& data) {
  const int32_t turns = Resumption::SavedTurns(data).value_or(0);
  data.Set(Resumption::kTurnsKey, turns + 1);
}

void GameLoader::OnSelect(IFictionObject* obj) {
  FictionStateObject::OnSelect(obj);
  // Started before the save, because a veto or an immediate answer can complete the operation
  // within this call.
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
    // The callback writes into a local variable, so the manager has to answer before GetData
    // returns. If it has not, the table is null and the turn is vetoed.
    m_dataManager->GetData([&table](const std::shared_ptr<GameDataTable>& data) { table = data; });
    if (!table) throw std::runtime_error("the data manager handed over no table");
    // Read before the count goes up, so a refused save can undo it: 4 is remembered, 5 is written
    // to the table, and SaveCallback puts 4 back.
    m_turnsBeforeSave = Resumption::SavedTurns(*table).value_or(0);
    table->Set(Resumption::kRandomStateKey, FictionRandom::StateToValue(FictionRandom::state()));
    IncrementTurns(*table);
    m_game->Save(*table);
    for (IGameDataHolder* holder : Holders()) holder->SaveData(*table);
    const Platform::Ref<GameLoader> self(this);
    // Set before Save, whose callback may run at once and clear it.
    m_saving = true;
    m_dataManager->Save(m_game->IndexOf(obj), table,
                        [self, mainThread = m_mainThread](const SaveOutcome& outcome,
                                                          const std::shared_ptr<GameDataTable>& additionalData) {
                          // An answer on the thread that made the loader is handled on the spot.
                          // From any other thread it is posted with copies of its data, and the
                          // Ref is resolved only once the main thread runs it.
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
      if (table) table->Set(Resumption::kTurnsKey, m_turnsBeforeSave);
    });
  }
  if (outcome.code == SaveOutcome::Code::PartnerMovedFirst) {
    const Nrbf::Value* moves = additionalData ? additionalData->Find(kPunchlinesKey) : nullptr;
    try {
      // A missing list is raised as the same error as an unreadable one, so both end in the log
      // and the operation below is still completed.
      if (!moves) throw Nrbf::Error("there is none");
      const std::vector<int32_t> indices = PunchlineList::Read(*moves);
      if (GameSystem* game = m_game.Get()) game->AddToQueue(indices);
    } catch (const Nrbf::Error& e) {
      Platform::Log::Error(std::string("The partner's moves (\"punchlines\") cannot be replayed: ") + e.what(),
                           gameObject().name);
    }
  }
  // Reached for accepted and refused saves alike. The cancel flag and the error are set by now, as
  // the waiting game system may read them once the operation is complete.
  async().MarkAsCompleted();
}

// Refuses the selection before any save result exists. The flag and the reason are stored first,
// because completing the operation ends the wait.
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
  // Only an ADataManager has a file path to show; another manager, or none, gets the general
  // wording.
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
  // A component destroyed since the collection gives null and is skipped. The coded words are
  // passed over here, so they are not loaded or saved twice when the scene search found them as
  // well.
  for (const auto& ref : m_gameDataHolders)
    if (auto* holder = dynamic_cast<IGameDataHolder*>(ref.Get()); holder && holder != words) holders.push_back(holder);
  return holders;
}

void GameLoader::AddPlayerNamesToGameData(GameDataTable& data) {
  const PlayerSettings& settings = PlayerSettings::instance();
  // Only names present in the settings are copied; for the others the table keeps what it holds.
  for (int32_t n = 1; n <= s_maxNamedPlayers; ++n)
    if (const std::string key = NameKey(n); settings.Contains(key)) data.Set(key, settings.Get(key));
}

void GameLoader::ExtractPlayerNameFromGameData(const GameDataTable& data) {
  PlayerSettings& settings = PlayerSettings::instance();
  // A name the table lacks leaves the player setting as it is.
  for (int32_t n = 1; n <= s_maxNamedPlayers; ++n)
    if (const std::string key = NameKey(n); const Nrbf::Value* name = data.Find(key)) settings.Add(key, *name);
}

void GameLoader::CreateCheckpoint(const std::string& checkpointName) {
  // Remembered before the copy, so LoadLastCheckpoint uses this name even when creating the
  // checkpoint fails.
  m_lastCheckpoint = checkpointName;
  if (!m_dataManager) return;
  try {
    m_dataManager->CreateCheckpoint(checkpointName);
  } catch (const std::exception& e) {
    Platform::Log::Error("The checkpoint \"" + checkpointName + "\" is not created: " + e.what(), gameObject().name);
  }
}

void GameLoader::SetActiveCheckpoint(const std::string& checkpointName) { m_lastCheckpoint = checkpointName; }

// Uses the name held by this loader, whereas ResumeAtLastCheckpoint asks the data manager for one.
// It leaves m_resume and the running game alone, and a failure is only logged.
void GameLoader::LoadLastCheckpoint() {
  if (!m_dataManager) return;
  try {
    m_dataManager->LoadCheckpoint(m_lastCheckpoint);
  } catch (const std::exception& e) {
    Platform::Log::Error("The checkpoint \"" + m_lastCheckpoint + "\" is not loaded: " + e.what(), gameObject().name);
  }
}

}  // namespace Quillmark
