#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/story/StoryData.h"
#include "engine/story/StoryNrbf.h"
#include "engine/system/SelectionQueue.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace Quillmark {

namespace Nrbf {
class Hashtable;
}

class FictionStateObject;
class IFictionObject;
class Story;
class StoryFileSource;

// The turn loop of a game scene. Owns the story; finds the scene's participants, tells them what
// each turn offers, chooses automatically where nobody has to (system lines, replayed and queued
// moves, the offline partner) and otherwise waits for a participant to call Select. A selection
// is offered to every participant first, any of which may veto it; only then is it applied.
// Main thread only; the loop runs as frame tasks owned by this component.
class GameSystem : public Platform::Component {
 public:
  static constexpr uint32_t s_maxStackDefaultValue = 1;
  static uint32_t maxStackDefaultValue() { return s_maxStackDefaultValue; }

  GameSystem();
  ~GameSystem() override;

  // Where stories take their files from (the game's story file loader unless told otherwise);
  // must outlive the stories made afterwards.
  void SetFileSource(StoryFileSource& source) { m_source = &source; }

  // A new game from the story's start file. Throws when the file cannot be loaded.
  void Start(const std::string& file, int32_t player, uint32_t maxPunchlines);
  // Restores a game from the "GameData" entry of the game data table and selects again the object
  // that was being selected when it was saved. Throws std::runtime_error naming what is wrong when
  // the entry is missing or cannot be read; the table is left as it is.
  void Load(const Nrbf::Hashtable& data);
  void Load(const StoryData& data);
  // Puts "GameData" into the table, replacing the entry there: the story as it is now and the
  // object being selected, so that participants saving during OnSelect store the state from before
  // that selection. Throws std::logic_error before Start or Load.
  void Save(Nrbf::Hashtable& data) const;
  StoryData MakeStoryData() const;

  // Requests the selection of obj; onValidation (may be empty) runs just before the story applies it.
  void Select(IFictionObject* obj, std::function<void()> onValidation = {});
  // Offers the next objects from the story's current state (after queuing the partner's moves).
  void MoveNext(IFictionObject* obj = nullptr);
  void AddToQueue(std::span<const int32_t> punchlines);
  // Queues the one selection a restarted young game replays. Unlike the partner's moves, it belongs
  // to the first turn of this device: when that turn does not offer it (the story or the random
  // draws before it differ from the saved game's), it is dropped with a warning and the loading
  // state ends, so that the game is played and saved from there on.
  void QueueRestartSelection(int32_t punchline);

  bool IsThisPlayerTurn() const;
  void ActivateOnline() { m_online = true; }
  void LoadFilesAsync(bool value);
  // Index of obj in the story's current object array; -1 when it is not in it.
  int32_t IndexOf(const IFictionObject* obj) const;

  bool ending() const { return m_ending; }
  void SetEnding(bool value) { m_ending = value; }
  bool loading() const { return m_loading; }
  // The story is working out the next objects: a file switch may run on its loader's thread.
  bool movingNext() const { return m_movingNext; }
  IFictionObject* last() const { return m_last; }
  size_t queue() const { return m_queue.size(); }
  uint32_t maxStackAuthorized() const { return m_maxStackAuthorized; }
  void SetMaxStackAuthorized(uint32_t value) { m_maxStackAuthorized = value; }

  // Null before Start or Load.
  Story* story() const { return m_story.get(); }
  int32_t player() const { return m_player; }
  bool online() const { return m_online; }
  // The participants found at the last Start or Load, in the order they are called.
  std::vector<FictionStateObject*> participants() const;

 private:
  void FindParticipants();
  Platform::Task SelectionTask(IFictionObject* obj, std::function<void()> onValidation);
  Platform::Task MoveNextTask();
  void StartSelection(IFictionObject* obj, std::function<void()> onValidation = {});
  void DropUnofferedRestartSelection();
  // Calls fn on every participant still alive, in order.
  template <class Fn>
  void ForEachParticipant(Fn fn) const;

  StoryFileSource* m_source;
  std::shared_ptr<Story> m_story;  // shared only with the "GameData" records made from it
  // The per-object data of the last save, reused by the next for the objects unchanged since:
  // a cache of Save, which stays const for its callers.
  mutable StoryNrbf::PersistentDataForms m_savedForms;
  int32_t m_player = 0;
  bool m_online = false;
  std::vector<Platform::Ref<FictionStateObject>> m_stateObjs;
  bool m_participantsFound = false;
  SelectionQueue m_queue;
  bool m_loading = false;
  bool m_movingNext = false;
  // The queue holds a restart's selection, not yet matched against a turn of this device.
  bool m_restartSelection = false;
  IFictionObject* m_current = nullptr;
  IFictionObject* m_last = nullptr;
  uint32_t m_stack = 0;
  bool m_ending = false;
  uint32_t m_maxStackAuthorized = s_maxStackDefaultValue;
};

}  // namespace Quillmark
