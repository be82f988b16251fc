#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ResumePoint.h"
#include "engine/presentation/QueueObject.h"
#include "engine/system/FictionStateObject.h"
#include "flow/queue/PresentationTargets.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
class RequirementList;
}

namespace Quillmark {
class Queue;
}

namespace Quillmark::App {

// What a frontend needs to follow a game without being part of its interface: the executed
// presentation events, the buttons offered to the local player, the waits for a tap and the end of
// the story. The app adds it to the game scene; it is the last participant of the turn loop.
class GameSession : public FictionStateObject {
 public:
  // The ways on out of a game: from the end of the story, or from the in-game menu.
  enum class WayOn { PlayAgain, MainMenu };

  static constexpr int32_t s_priority = 1000;

  // The pieces of a game it drives: the queue, the loader and the game.
  static void Requires(Platform::RequirementList& requirements);

  // The session of the running game scene; null when there is none.
  static GameSession* instance() { return s_instance; }

  int32_t GetPriority() const override { return s_priority; }
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnDeadEnd(bool ending) override;
  void OnStartLoading() override { m_loading = true; }
  void OnStopLoading() override { m_loading = false; }
  void OnSelect(IFictionObject* obj) override;
  void OnCancelSelect(IFictionObject* obj) override;

  // Ends the run once no selection is in progress, so that the turn being played is saved first.
  void RequestQuit() { m_quitRequested = true; }

  // The buttons offered now and not yet answered; empty while there is nothing to choose.
  const std::vector<IChoiceButtons::ShownLine>& offer() const { return m_offer; }
  // Taps the offered line at index (a button index of the offer); false when there is no such line.
  bool Choose(size_t index);
  // The queue holds an event that waits for the player's tap (or a cutscene does), and the game is
  // not catching up on where it was left: the player is asked.
  bool waitingForTap() const;
  // The queue or a cutscene waits for a tap, whoever is to give it.
  bool tapAwaited() const;
  // A continued game is fast-forwarded to the screen it was left on; nothing is asked meanwhile.
  bool catchingUp() const { return m_resume.catchingUp(); }
  void Tap();
  // Why the game could not be opened (a save that cannot be resumed, a missing story); empty
  // while it runs or is still opening, and while a question() waits for its answer.
  std::string failure() const;
  // What the game asks the player before it can go on, answered yes or no; empty when nothing is
  // asked. Asked when the save stands on a line the story no longer has: yes resumes at the last
  // checkpoint (or starts again when there is none), no starts again (or gives up). Asked when
  // the save file is damaged too (it is set aside first, never written over).
  const std::string& question() const { return m_question; }
  void AnswerQuestion(bool yes);
  // Why the save cannot go on as it stands (it stands on a line the story no longer has, or its
  // file is damaged); empty otherwise. A run that cannot ask the player stops with it.
  std::string cannotGoOn() const;
  // The turn's save is being written or the story is switching files, on another thread: the game
  // is busy, not idle.
  bool waitingForWorker() const;
  // The story has ended and everything it posted has been shown.
  bool finished() const { return m_finished; }
  // The story has ended with the turn it stood on when the scene opened (a finished game
  // continued): the player has been offered no line since, and the end is still to be shown.
  bool endsWithTheTurnItOpenedOn() const { return m_deadEnd && !m_finished && !m_offeredALine; }
  // The player's way on: the end screen's buttons, the in-game menu, or a frontend that asks in
  // words. Raised as WayChosen once the turn being played is saved.
  void GoOn(WayOn way);
  // Game time of the last event, offer or selection: how long the game has been idle.
  float lastActivity() const { return m_lastActivity; }

  // Raised with each executed event; the object lives only during the call.
  Platform::EventList<const QueueObject&> EventExecuted;
  Platform::EventList<const std::vector<IChoiceButtons::ShownLine>&> ButtonsOffered;
  Platform::EventList<> TapAwaited;
  Platform::EventList<bool> DeadEnd;
  // Raised once, when the player has chosen how to go on and the game is saved; what it does is the
  // program's (a new game, the menus).
  Platform::EventList<WayOn> WayChosen;
  // Raised when a session becomes the running one (a game scene opened or reloaded), before it
  // executes anything: what follows a game across reloads subscribes here.
  static inline Platform::EventList<GameSession&> Opened;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnExecuted(const QueueObject& evt);
  IChoiceButtons* Buttons() const;
  void AskHowToGoOn();
  void FollowTheWaysOut();

  static inline GameSession* s_instance = nullptr;

  Platform::Ref<Queue> m_queue;
  Platform::ListenerId m_executedListener = 0;
  Platform::ListenerId m_waitListener = 0;
  bool m_buttonsPending = false;
  std::vector<IChoiceButtons::ShownLine> m_offer;
  std::optional<bool> m_deadEnd;
  bool m_finished = false;
  float m_lastActivity = 0;
  // From a selection's offer to the next turn: the save of that turn is being written.
  bool m_selecting = false;
  bool m_loading = false;       // the save's turns are being played again
  bool m_offeredALine = false;  // the player has been offered lines since the save was loaded
  bool m_quitRequested = false;
  std::optional<WayOn> m_wayOn;
  bool m_wayTaken = false;
  ResumePoint m_resume;
  std::string m_question;
  bool m_questionResumes = false;  // yes resumes at a checkpoint (else it starts again)
  std::string m_declined;          // the player gave up on a save that cannot go on
};

}  // namespace Quillmark::App
