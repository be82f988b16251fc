#include "app/GameSession.h"

#include "app/TerminalTexts.h"
#include "display/EndScreen.h"
#include "display/GameMenu.h"
#include "scenery/cutscene/Kinematic.h"

#include "engine/presentation/EventNames.h"
#include "engine/system/GameSystem.h"
#include "flow/loader/GameLoader.h"
#include "flow/queue/Queue.h"
#include "flow/save/ADataManager.h"
#include "online/room/RoomStatus.h"
#include "online/room/SignInAgainPanel.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/core/Find.h"
#include "platform/core/Time.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark::App {

namespace {

// The save file the loader reads, as the player knows it: its path.
std::string SavedGameName(const GameLoader& loader) {
  const auto* manager = dynamic_cast<const ADataManager*>(loader.dataManager());
  return manager ? manager->gameSaveFilePath().string() : std::string();
}

}  // namespace

void GameSession::Awake() {
  // The first session to awake stays the instance; a later one neither replaces it nor raises
  // Opened. OnDestroy clears the pointer under the same test, so a second session cannot
  // unregister the first.
  if (s_instance) return;
  s_instance = this;
  Opened.Invoke(*this);
}

void GameSession::OnDestroy() {
  if (s_instance == this) m_resume.Write();
  if (Queue* queue = m_queue.Get()) {
    queue->Executed.Remove(m_executedListener);
    queue->WaitForInput.Remove(m_waitListener);
  }
  if (s_instance == this) s_instance = nullptr;
}

void GameSession::Requires(Platform::RequirementList& requirements) {
  requirements.Need<Queue>("Queue");
  requirements.Need<GameLoader>("GameLoader");
  requirements.Need<GameSystem>("GameSystem");
}

void GameSession::Start() {
  FollowTheWaysOut();
  Queue* queue = Queue::instance();
  if (!queue) return;
  m_queue = queue;
  m_executedListener = queue->Executed.Add([this](const QueueObject& evt) { OnExecuted(evt); });
  m_waitListener = queue->WaitForInput.Add([this](bool waiting) {
    if (waiting) TapAwaited.Invoke();
  });
}

void GameSession::FollowTheWaysOut() {
  const Platform::Ref<GameSession> self(this);
  // Optional: a game scene without an end screen or a game menu has no such way out.
  if (EndScreen* end = Platform::FindObjectOfType<EndScreen>(true)) {
    end->onPlayAgain.Add([self] {
      if (self) self->GoOn(WayOn::PlayAgain);
    });
    end->onMainMenu.Add([self] {
      if (self) self->GoOn(WayOn::MainMenu);
    });
  }
  if (GameMenu* menu = Platform::FindObjectOfType<GameMenu>(true)) {
    menu->onMainMenu.Add([self] {
      if (self) self->GoOn(WayOn::MainMenu);
    });
    menu->onQuit.Add([self] {
      if (self) self->RequestQuit();
    });
  }
  // Leaving from the sign-in panel gives up the move that waits for the sign-in: nobody is signed
  // in to send it, so the turn is not waited for (the room keeps the game as it was before it).
  if (SignInAgainPanel* panel = Platform::FindObjectOfType<SignInAgainPanel>(true))
    panel->onMainMenu.Add([self] {
      if (!self) return;
      self->m_selecting = false;
      self->GoOn(WayOn::MainMenu);
    });
}

void GameSession::GoOn(WayOn way) {
  if (!m_wayOn) m_wayOn = way;
}

void GameSession::OnExecuted(const QueueObject& evt) {
  static const int32_t s_showButtons = Platform::StringToHash(EventName::ShowButtons);
  m_lastActivity = Platform::Time::time();
  EventExecuted.Invoke(evt);
  // Only a flag is set here, because the lines may not be shown yet; Update polls for them.
  if (evt.hash == s_showButtons) m_buttonsPending = true;
}

void GameSession::Update() {
  AskHowToGoOn();
  if (waitingForWorker()) m_lastActivity = Platform::Time::time();
  // A move held by a lost connection is given up on leaving, however long the server stays away:
  // the room keeps the game as it was before it, and the same lines are offered when it resumes.
  const RoomStatus* room = RoomStatus::TryInstance();
  const bool heldByLostConnection =
      m_selecting && room && room->sending() && room->wait() == RoomStatus::Wait::ConnectionLost;
  if (m_quitRequested && (!m_selecting || heldByLostConnection)) {
    Platform::Application::Current().Quit();
    return;
  }
  // The turn being played is saved before the game is left.
  if (m_wayOn && !m_wayTaken && (!m_selecting || heldByLostConnection)) {
    m_wayTaken = true;
    WayChosen.Invoke(*m_wayOn);
  }
  // The buttons take their lines when their show animation allows: the offer is read once they do.
  if (m_buttonsPending) {
    if (IChoiceButtons* buttons = Buttons()) {
      auto lines = buttons->ShownLines();
      if (!lines.empty()) {
        m_buttonsPending = false;
        m_offer = std::move(lines);
        m_lastActivity = Platform::Time::time();
        ButtonsOffered.Invoke(m_offer);
      }
    }
  }
  // The end is told once the queue has shown everything the story posted before it.
  if (m_deadEnd && !m_finished) {
    const Queue* queue = m_queue.Get();
    if (!queue || queue->queue().empty()) {
      m_finished = true;
      DeadEnd.Invoke(*m_deadEnd);
    }
  }
  m_resume.Update(*this);
}

void GameSession::MoveNext(const std::vector<IFictionObject*>&, bool isThisPlayerTurn, bool autoSelect) {
  m_selecting = false;
  if (!m_loading && isThisPlayerTurn && !autoSelect) m_offeredALine = true;
  m_lastActivity = Platform::Time::time();
}

void GameSession::OnSelect(IFictionObject* obj) {
  m_selecting = true;
  // However the line was said (a click, a key, a frontend), the offer is answered.
  m_offer.clear();
  FictionStateObject::OnSelect(obj);
}

void GameSession::OnCancelSelect(IFictionObject*) { m_selecting = false; }

void GameSession::OnDeadEnd(bool ending) {
  m_selecting = false;
  m_deadEnd = ending;
  m_lastActivity = Platform::Time::time();
}

bool GameSession::Choose(size_t index) {
  if (index >= m_offer.size()) return false;
  IChoiceButtons* buttons = Buttons();
  if (!buttons) return false;
  // The pointer is taken before the offer is cleared, since clearing destroys the entry that holds
  // it. The emptied offer also makes a second Choose return false until new buttons are offered.
  const IFictionObject* line = m_offer[index].line;
  m_offer.clear();
  m_lastActivity = Platform::Time::time();
  return buttons->Tap(*line);
}

std::string GameSession::failure() const {
  if (!m_declined.empty()) return m_declined;
  const GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  if (!loader) return "the game scene has no game loader";
  return loader->resume() == GameLoader::Resume::Failed ? loader->loadError() : std::string();
}

std::string GameSession::cannotGoOn() const {
  const GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  return loader && loader->awaitingRestart() ? loader->loadError() : std::string();
}

void GameSession::AskHowToGoOn() {
  if (!m_question.empty() || !m_declined.empty()) return;
  const GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  if (!loader || !loader->awaitingRestart()) return;
  m_questionResumes = loader->CanResumeAtCheckpoint();
  const std::string why =
      loader->resume() == GameLoader::Resume::Damaged
          ? TerminalTexts::Say(TerminalKey::SaveDamaged,
                               {SavedGameName(*loader), loader->damagedSaveAside().filename().string()})
          : TerminalTexts::Say(TerminalKey::StoryChanged);
  m_question =
      why + " " + TerminalTexts::Say(m_questionResumes ? TerminalKey::ResumeCheckpoint : TerminalKey::StartAgainOrStop);
  m_lastActivity = Platform::Time::time();
}

void GameSession::AnswerQuestion(bool yes) {
  if (m_question.empty()) return;
  m_question.clear();
  m_lastActivity = Platform::Time::time();
  GameLoader* loader = Platform::FindObjectOfType<GameLoader>();
  if (!loader) return;
  // With a checkpoint, yes resumes there and no starts again. Without one, yes starts again and no
  // stores the loader's error in m_declined, which failure() then reports and which stops the
  // question from being asked again.
  if (m_questionResumes && yes)
    loader->ResumeAtLastCheckpoint();
  else if (m_questionResumes || yes)
    loader->StartAgain();
  else
    m_declined = loader->loadError();
}

bool GameSession::waitingForWorker() const {
  // Writing the turn's save and switching story files run on other threads; however long the disk
  // takes, they are progress. On a loaded machine they can outlast the idle limit of a clock that
  // runs a fixed step per frame.
  const GameLoader* loader = m_selecting ? Platform::FindObjectOfType<GameLoader>() : nullptr;
  const GameSystem* game = Platform::FindObjectOfType<GameSystem>();
  return (loader && loader->saving()) || (game && game->movingNext());
}

bool GameSession::waitingForTap() const { return !catchingUp() && tapAwaited(); }

bool GameSession::tapAwaited() const {
  if (const Kinematic* cutscene = Platform::FindObjectOfType<Kinematic>(); cutscene && cutscene->waitingForTap())
    return true;
  const Queue* queue = m_queue.Get();
  return queue && !queue->pause() && !queue->queue().empty() && queue->mode() == QueueMode::Input;
}

void GameSession::Tap() {
  // A cutscene holds the queue while it plays: the tap is for its subtitles.
  if (Kinematic* cutscene = Platform::FindObjectOfType<Kinematic>(); cutscene && cutscene->waitingForTap()) {
    cutscene->OnClick();
    return;
  }
  if (Queue* queue = m_queue.Get()) queue->PressInput();
}

IChoiceButtons* GameSession::Buttons() const { return Platform::FindObjectOfType<IChoiceButtons>(); }

}  // namespace Quillmark::App
