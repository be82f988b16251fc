#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/effects/SceneServices.h"
#include "engine/settings/IAdjustableObject.h"
#include "engine/system/FictionStateObject.h"
#include "flow/save/GameDataTable.h"
#include "flow/save/IDataManager.h"
#include "flow/save/InputData.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace Platform {
class RequirementList;
}

namespace Quillmark {

class GameSystem;
class IGameDataHolder;
class StoryFileSource;
namespace Resumption {
struct NewGame;
struct Restart;
struct Restore;
struct StoryChanged;
struct Refused;
struct Damaged;
}  // namespace Resumption

// The participant that opens the game scene's game and saves it after every turn the local
// player legitimately plays. When the scene starts it lets the data manager fill in the start
// parameters and load the saved table, then starts a new story, restarts a young game (0 or 1
// saved turns) by replaying its last selection, or restores an older one in full. It is the first
// participant (priority -100), so its save is the first work the game system waits for; a save
// that fails vetoes the selection. Main thread only; save results from other threads are handed
// over with Platform::MainThread::Post.
class GameLoader : public FictionStateObject, public IAdjustableObject, public Effects::ICheckpointCreator {
 public:
  static constexpr int32_t s_priority = -100;
  static constexpr int32_t s_maxNamedPlayers = 32;

  // The game whose state it loads and saves.
  static void Requires(Platform::RequirementList& requirements);

  // How the game is being resumed, known once the load sequence has run.
  // StoryChanged: the save stands on an object the story no longer has; Damaged: the save file's
  // bytes are no save (it was set aside, see damagedSaveAside). In both, nothing is started until
  // ResumeAtLastCheckpoint or StartAgain is called.
  enum class Resume { Pending, NewGame, Restarted, Restored, Failed, StoryChanged, Damaged };

  using OnlineDataManagerFactory = std::function<std::unique_ptr<IDataManager>()>;
  // The online subsystem registers how its data manager is made; without it an online game cannot
  // be opened (it is refused rather than played on the offline save).
  static void SetOnlineDataManagerFactory(OnlineDataManagerFactory factory);

  GameLoader() = default;
  ~GameLoader() override;

  // The "Loader Data" record (a GameLoaderData; anything else throws std::invalid_argument).
  // Chooses the data manager from the player setting "Online".
  void Initialize(const AdjustableObjectData& data) override;
  // Replaces the data manager Initialize chose, before the load sequence asks it for anything.
  void SetDataManager(std::unique_ptr<IDataManager> manager);
  // Where restored stories take their files from; the same source as the game system's. Must
  // outlive the stories restored from it.
  void SetFileSource(StoryFileSource& source) { m_source = &source; }

  void OnSelect(IFictionObject* obj) override;
  int32_t GetPriority() const override { return s_priority; }

  // An input line of the local player, not replayed from the queue nor the re-selection that
  // follows a full restore: the selections that are saved and counted.
  bool IsLegitPlayerTurn(const IFictionObject* obj) const;
  // "Turns" + 1 (a missing count counts as 0).
  static void IncrementTurns(GameDataTable& data);
  // Resumes or starts the game from the loaded table (once; later calls are ignored). Refused, with
  // nothing started and loadError() saying why: a table with "GameData" but without "Turns", or
  // without "RandomState" from two turns on, or whose selected object is out of range; a table
  // without "GameData" that holds more than character names. An offline game keeps its seed under
  // "Seed", so that a restarted young game draws what the saved one drew.
  void LoadCallback(const std::shared_ptr<GameDataTable>& data);
  // The save's outcome, on the main thread: a refusal vetoes the selection; the partner's having
  // moved first also queues the partner's moves listed under "punchlines".
  void SaveCallback(const SaveOutcome& outcome, const std::shared_ptr<GameDataTable>& additionalData);
  // The character names "Name1" to "Name32" from the player settings into the table, and back.
  static void AddPlayerNamesToGameData(GameDataTable& data);
  static void ExtractPlayerNameFromGameData(const GameDataTable& data);

  // After StoryChanged or Damaged: whether a checkpoint of this game is there to resume from (one
  // not tried yet).
  bool CanResumeAtCheckpoint() const;
  // After StoryChanged or Damaged: copies the last checkpoint over the save and resumes that.
  void ResumeAtLastCheckpoint();
  // After StoryChanged or Damaged: keeps the save aside (offline, as the backup the command line
  // brings back when the new game never saves) and starts a new game.
  void StartAgain();
  // Whether the game waits for ResumeAtLastCheckpoint or StartAgain.
  bool awaitingRestart() const { return m_resume == Resume::StoryChanged || m_resume == Resume::Damaged; }

  // Copies the save file to the named checkpoint (the create-checkpoint effect calls it).
  void CreateCheckpoint(const std::string& checkpointName) override;
  // Names the checkpoint LoadLastCheckpoint restores, without creating it.
  void SetActiveCheckpoint(const std::string& checkpointName);
  // Copies the last checkpoint created or activated in this scene ("Checkpoint" when none was)
  // over the save file; the game resumes from it the next time the game scene opens.
  void LoadLastCheckpoint();

  Resume resume() const { return m_resume; }
  // Empty unless the load sequence failed, found the story changed or the save damaged; then it
  // names the save and what is wrong with it.
  const std::string& loadError() const { return m_loadError; }
  // After Damaged: where the damaged save file now lies (empty when it could not be moved).
  const std::filesystem::path& damagedSaveAside() const { return m_damagedAside; }
  bool justLoaded() const { return m_justLoaded; }
  // The save of the selection in progress is being written (the game system waits for it).
  bool saving() const { return m_saving; }
  bool removeSaveAtStart() const { return m_removeSaveAtStart; }
  const std::string& lastCheckpoint() const { return m_lastCheckpoint; }
  // Null before Initialize.
  IDataManager* dataManager() const { return m_dataManager.get(); }

 protected:
  void Start() override;

 private:
  Platform::Task LoadSequence();
  void LoadGame();
  // Carrying out a resumption plan: the only place the load sequence changes the game, the random
  // stream, the player settings and the saved table.
  void CarryOut(const Resumption::NewGame& plan, GameDataTable& data);
  void CarryOut(const Resumption::Restart& plan, GameDataTable& data);
  void CarryOut(const Resumption::Restore& plan, GameDataTable& data);
  void CarryOut(const Resumption::StoryChanged& plan, GameDataTable& data);
  void CarryOut(const Resumption::Refused& plan, GameDataTable& data);
  void CarryOut(const Resumption::Damaged& plan);
  void SaveSelection(IFictionObject* obj);
  void Veto(std::string error);
  void Fail(const std::string& problem);
  std::string SaveName() const;
  std::vector<IGameDataHolder*> Holders() const;

  Platform::Ref<GameSystem> m_game;
  // Components that are IGameDataHolders, in the order the scene lists them.
  std::vector<Platform::Ref<Platform::Component>> m_gameDataHolders;
  std::shared_ptr<InputData> m_input;
  bool m_removeSaveAtStart = false;
  bool m_justLoaded = false;
  std::unique_ptr<IDataManager> m_dataManager;
  StoryFileSource* m_source = nullptr;  // not owned; null: the game's story file loader
  Resume m_resume = Resume::Pending;
  bool m_checkpointTried = false;
  bool m_saving = false;
  std::string m_loadError;
  std::filesystem::path m_damagedAside;
  // "Turns" before the save in progress, put back when that save fails.
  int32_t m_turnsBeforeSave = 0;
  std::string m_lastCheckpoint = "Checkpoint";
  const std::thread::id m_mainThread = std::this_thread::get_id();
};

}  // namespace Quillmark
