/*
 * Runs a story's turns as a cycle of two coroutine tasks. The selection task offers an object to
 * the participants, waits for their work, applies the object to the story unless vetoed, and
 * starts the move task; that one asks the story for the next objects and either starts another
 * selection or stops until a participant acts. Start and Load put a new story in place, find the
 * participants and then enter the cycle. Each task holds the story it began with and quits after a
 * wait when m_story has changed, so one loop does not drive another game's story.
 */
#include "engine/system/GameSystem.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/settings/QuillmarkLogger.h"
#include "engine/story/IFictionObject.h"
#include "engine/story/MoveNextResult.h"
#include "engine/story/Story.h"
#include "engine/story/StoryFileSource.h"
#include "engine/story/StoryNrbf.h"
#include "engine/system/BotChoice.h"
#include "engine/system/FictionStateObject.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"

namespace Quillmark {

namespace {

constexpr std::string_view kGroup = "GameSystem";
constexpr std::string_view kGameDataKey = "GameData";

void Log(std::string_view text, std::string_view level) { QuillmarkLogger::Log(kGroup, text, level); }

}  // namespace

GameSystem::GameSystem() : m_source(&StoryFileSource::Default()) {}

GameSystem::~GameSystem() = default;

template <class Fn>
void GameSystem::ForEachParticipant(Fn fn) const {
  // A copy: a participant's hook may start a new game, which finds the participants again.
  const auto stateObjs = m_stateObjs;
  for (const auto& ref : stateObjs)
    if (FictionStateObject* participant = ref.Get()) fn(*participant);
}

std::vector<FictionStateObject*> GameSystem::participants() const {
  std::vector<FictionStateObject*> alive;
  for (const auto& ref : m_stateObjs)
    if (FictionStateObject* participant = ref.Get()) alive.push_back(participant);
  return alive;
}

void GameSystem::FindParticipants() {
  std::vector<FictionStateObject*> found = Platform::FindObjectsOfType<FictionStateObject>();
  // This exchange sort fixes the order of equal priorities; participants rely on it.
  for (size_t i = 0; i < found.size(); ++i)
    for (size_t j = i + 1; j < found.size(); ++j)
      if (found[j]->GetPriority() < found[i]->GetPriority()) std::swap(found[i], found[j]);

  // The list is stored before the first hook runs, so a hook that queues moves already reaches the
  // new participants.
  m_stateObjs.assign(found.begin(), found.end());
  m_participantsFound = true;
  for (FictionStateObject* participant : found) participant->OnFoundByGameSystem();
  if (QuillmarkLogger::IsVerbose())
    Log("Found " + std::to_string(found.size()) + " fiction state objects", QuillmarkLogger::None);
  // Comes after every OnFoundByGameSystem, so inside that hook player() and story() do not yet
  // hold this game's values.
  ForEachParticipant([this](FictionStateObject& p) { p.SetGameData(m_player, m_online, m_story.get()); });
}

void GameSystem::Start(const std::string& file, int32_t player, uint32_t maxPunchlines) {
  Log("Starting...", QuillmarkLogger::None);
  // The story must exist before FindParticipants, which hands its pointer out. Moves queued before
  // this call stay queued and are matched against the new story's turns.
  m_story = std::make_shared<Story>(file, maxPunchlines, false, *m_source);
  m_player = player;
  m_current = nullptr;
  FindParticipants();
  StartSelection(nullptr);
}

void GameSystem::Load(const StoryData& data) {
  // Refused before any member changes, so a game already running stays as it was.
  if (!data.story()) throw std::invalid_argument("GameData holds no story: the saved game cannot be restored");
  m_story = data.story();
  m_player = data.player();
  m_current = nullptr;
  FindParticipants();
  const auto& objects = m_story->fictionObjects();
  const int32_t index = data.lastPunchlineIdx();
  IFictionObject* obj = nullptr;
  // With 10 objects, index 3 offers object 3 again. Index -1 means nothing was being selected and
  // 12 gets a warning; both leave obj null, which makes the selection task go straight to the next
  // move.
  if (index >= 0 && static_cast<size_t>(index) < objects.size())
    obj = objects[static_cast<size_t>(index)].get();
  else if (index != -1)
    Platform::Log::Warning("GameData names object " + std::to_string(index) + " but " + m_story->file() + " has " +
                           std::to_string(objects.size()) + " objects: the game goes on from the story's state");
  StartSelection(obj);
}

void GameSystem::Load(const Nrbf::Hashtable& data) {
  const Nrbf::Value* entry = data.Find(kGameDataKey);
  if (!entry) throw std::runtime_error("The saved game has no \"GameData\" entry: it cannot be restored");
  StoryData restored;
  try {
    // Decoding finishes before Load touches the members, so a failure here leaves the current
    // story in place.
    restored = StoryNrbf::ToStoryData(*entry, *m_source);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("The \"GameData\" entry of the saved game cannot be restored: ") + e.what());
  }
  Load(restored);
}

void GameSystem::Save(Nrbf::Hashtable& data) const {
  if (!m_story) throw std::logic_error("There is no game to save: start or load one first");
  data.Set(kGameDataKey, StoryNrbf::FromStoryData(MakeStoryData(), &m_savedForms));
}

// IndexOf gives -1 when m_current is null or is not in the story's current array, and Load takes
// that as nothing to select again.
StoryData GameSystem::MakeStoryData() const { return StoryData(m_story, IndexOf(m_current), m_player); }

void GameSystem::Select(IFictionObject* obj, std::function<void()> onValidation) {
  StartSelection(obj, std::move(onValidation));
}

void GameSystem::MoveNext(IFictionObject* /*obj*/) { StartTask(MoveNextTask()); }

void GameSystem::AddToQueue(std::span<const int32_t> punchlines) {
  // Only stores the moves: the move task takes them during player turns, and loading ends once a
  // selection is applied with the queue empty.
  m_queue.Append(punchlines);
  m_loading = true;
  m_stack = 0;
  if (QuillmarkLogger::IsVerbose())
    Log("Loaded " + std::to_string(punchlines.size()) + " objects", QuillmarkLogger::None);
  if (m_participantsFound) ForEachParticipant([](FictionStateObject& p) { p.OnStartLoading(); });
}

void GameSystem::QueueRestartSelection(int32_t punchline) {
  const int32_t indices[] = {punchline};
  AddToQueue(indices);
  m_restartSelection = true;
}

void GameSystem::DropUnofferedRestartSelection() {
  if (!m_restartSelection || m_queue.empty()) return;
  m_restartSelection = false;
  // The message reads the queue's front, so it has to be built before Clear.
  Platform::Log::Warning("The saved selection (object " + std::to_string(m_queue.front()) + " of " + m_story->file() +
                             ") is not offered at the first turn: the game goes on without it",
                         gameObject().name);
  m_queue.Clear();
  if (!m_loading) return;
  Log("Loading is done", QuillmarkLogger::OK);
  // Ended here because the dropped move will not reach the selection task, which otherwise ends
  // the loading state.
  m_loading = false;
  ForEachParticipant([](FictionStateObject& p) { p.OnStopLoading(); });
}

bool GameSystem::IsThisPlayerTurn() const {
  // Player -1 owns every turn; player 1 owns only those where the story's current player is 1.
  return m_player == -1 || (m_story && m_player == m_story->currentPlayer());
}

void GameSystem::LoadFilesAsync(bool value) {
  if (m_story) m_story->SetLoadFilesAsync(value);
}

int32_t GameSystem::IndexOf(const IFictionObject* obj) const {
  if (!m_story || !obj) return -1;
  const auto& objects = m_story->fictionObjects();
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].get() == obj) return static_cast<int32_t>(i);
  return -1;
}

void GameSystem::StartSelection(IFictionObject* obj, std::function<void()> onValidation) {
  StartTask(SelectionTask(obj, std::move(onValidation)));
}

Platform::Task GameSystem::SelectionTask(IFictionObject* obj, std::function<void()> onValidation) {
  if (!obj) {
    m_last = nullptr;
    StartTask(MoveNextTask());
    co_return;
  }

  // Held so that a game started or restored meanwhile cannot free the story obj belongs to.
  const std::shared_ptr<Story> story = m_story;
  m_current = obj;
  ForEachParticipant([obj](FictionStateObject& p) { p.OnSelect(obj); });
  // All OnSelect hooks have run by now, so the participants' work can overlap. The list is copied
  // because a Start or Load during a wait replaces m_stateObjs.
  const std::vector<Platform::Ref<FictionStateObject>> waitFor = m_stateObjs;
  for (const Platform::Ref<FictionStateObject>& ref : waitFor) {
    // A participant destroyed meanwhile has nothing left to wait for. The awaitable is named
    // because g++ 12 destroys a lambda temporary of a co_await operand twice.
    Platform::WaitUntil done([ref] {
      FictionStateObject* participant = ref.Get();
      return !participant || !participant->async().keepWaiting();
    });
    co_await done;
  }
  // obj belongs to the old story; going on would apply it to the new one and run a second loop
  // beside the new game's.
  if (story != m_story) co_return;

  // Every participant is checked, so when several refuse, the error of the last one in call order
  // is reported.
  const std::string* veto = nullptr;
  for (const auto& ref : m_stateObjs)
    if (FictionStateObject* participant = ref.Get(); participant && participant->cancel()) veto = &participant->error();

  if (veto) {
    // Copied because an OnCancelSelect hook may change the error or destroy the participant that
    // owns it.
    const std::string message = *veto;
    ForEachParticipant([obj](FictionStateObject& p) { p.OnCancelSelect(obj); });
    Platform::Log::Error(message, gameObject().name);
  } else {
    if (onValidation) onValidation();
    m_story->Select(obj);
    // The move task empties the queue when it takes the last move, but loading lasts until that
    // move has been applied here.
    if (m_loading && m_queue.empty()) {
      Log("Loading is done", QuillmarkLogger::OK);
      m_loading = false;
      ForEachParticipant([](FictionStateObject& p) { p.OnStopLoading(); });
    }
  }

  // Reached after a veto too: Select was skipped, so the story is asked again without the refused
  // object having been applied.
  m_last = obj;
  StartTask(MoveNextTask());
}

Platform::Task GameSystem::MoveNextTask() {
  // Held for the same reason as in the selection task: an asynchronous file switch may take frames.
  const std::shared_ptr<Story> story = m_story;
  // Lives in the coroutine's frame, so the reference given to the story stays valid while the move
  // takes several frames.
  MoveNextResult result;
  m_movingNext = true;
  co_await story->MoveNext(result);
  if (story != m_story) co_return;
  m_movingNext = false;

  // A missing result counts as an empty list, and both end the loop: no further task is started.
  std::vector<IFictionObject*> list = result.result ? std::move(*result.result) : std::vector<IFictionObject*>{};
  if (list.empty()) {
    Log("Game over", QuillmarkLogger::None);
    ForEachParticipant([this](FictionStateObject& p) { p.OnDeadEnd(m_ending); });
    co_return;
  }

  if (result.type == MoveNextResult::Type::System) {
    Log("System turn", QuillmarkLogger::Strong);
  } else {
    const bool isThisPlayer = m_player == m_story->currentPlayer();
    bool autoSelect = true;
    std::string_view label = "Neutral turn";
    if (result.type == MoveNextResult::Type::Player) {
      // A queued move replaces the whole offer. As the only element it is later selected without a
      // random draw, so replaying it leaves the random stream untouched at this step.
      if (IFictionObject* queued = m_queue.TakeIfOffered(m_story->fictionObjects(), list)) {
        list = {queued};
        label = "Loading turn";
        m_restartSelection = false;
      } else {
        if (isThisPlayer || m_player == -1) DropUnofferedRestartSelection();
        autoSelect = false;
        label = "Player turn";
        if (!isThisPlayer && m_player != -1) {
          label = "Other player turn";
          if (m_online) {
            // The remote partner's choice is not known here: participants get an empty list and
            // the loop stops until the move is queued and MoveNext is called.
            list.clear();
          } else {
            list = {SelectByBotPriority(list)};
            autoSelect = true;
          }
        }
      }
    }
    // Choosing before telling: every participant shows and follows the one line the story plays.
    if (autoSelect && list.size() > 1) list = {SelectRandom(list)};
    Log(label, QuillmarkLogger::Strong);
    ForEachParticipant([&](FictionStateObject& p) { p.MoveNext(list, isThisPlayer || m_player == -1, autoSelect); });
    // A choice is needed from outside, so the loop rests until Select or MoveNext starts a task
    // again.
    if (!autoSelect) co_return;
  }

  Log("Selected random punchline", QuillmarkLogger::None);
  // Other turns have been cut down to one object by now, so a draw happens here only for a system
  // turn that offers several.
  IFictionObject* obj = SelectRandom(list);
  ++m_stack;
  // Limits how many automatic selections follow each other without a frame between them. With a
  // limit of 1 each one waits a frame; with 3, two pass and the third waits.
  if (m_stack >= m_maxStackAuthorized) {
    m_stack = 0;
    co_await Platform::NextFrame{};
    // Another game may have begun during that frame, and obj would then belong to the old story.
    if (story != m_story) co_return;
  }
  StartSelection(obj);
}

}  // namespace Quillmark
