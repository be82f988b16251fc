#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/presentation/PresentationPort.h"
#include "engine/presentation/QueueObject.h"
#include "engine/system/FictionStateObject.h"
#include "flow/queue/EventsHandler.h"
#include "flow/queue/QueueEvent.h"
#include "platform/ui/EventList.h"

namespace Platform {
class RequirementList;
}  // namespace Platform

namespace Quillmark {

// The presentation queue: runs posted events one at a time on the frame loop, waiting between two
// either a time or the player's tap, as the timing policy decides. Lives with its scene; the first
// live queue wins and later ones destroy themselves. It takes part in the game loop only to learn
// the local player (`player()`), which effects read through the presentation port to decide whether
// a message concerns them.
class Queue : public FictionStateObject, public PresentationPort {
 public:
  static Queue* instance() { return s_instance; }

  // What every turn presents on: the conversation display and the choice buttons. The other targets
  // of the events (scenery, music, sounds, cutscenes, panels, map) are optional: a story that never
  // posts their events plays without them (see MakeQueueEvents).
  static void Requires(Platform::RequirementList& requirements);

  void Add(int32_t hash, QueueParameters parameters = {}) override;
  void Insert(int32_t hash, QueueParameters parameters = {});
  // Puts an event given as its record at the head.
  template <class Event>
  void Insert(const Event& event) {
    Insert(Events::HashOf<Event>(), Events::ToParameters(event));
  }
  // The player's tap on the continue control.
  void PressInput();
  // Runs the head event now and removes it from the list.
  void ExecuteEvent(const QueueObject& evt);
  // Runs an event now without touching the list (posting with noDelay).
  void ExecuteEvent(int32_t hash, const QueueParameters& parameters);

  bool noDelay() const { return m_noDelay; }
  void SetNoDelay(bool value) { m_noDelay = value; }
  bool pause() const { return m_pause; }
  void SetPause(bool value) { m_pause = value; }
  // Until the game has replayed the moves it is loading, every event runs as soon as it is posted,
  // without the waits between them: a game resumed from a history catches up at once, then goes on
  // at its pace. `catchingUp()` is true meanwhile.
  void CatchUp() {
    m_catchingUp = true;
    m_caughtUp = false;
  }
  bool catchingUp() const { return m_catchingUp; }

  int32_t LocalPlayer() const override { return player(); }

  // Pending events, the head first.
  const std::deque<QueueObject>& queue() const { return m_queue; }
  QueueMode mode() const { return m_mode; }
  // The taps the queue has taken since the scene opened.
  int64_t tapsTaken() const { return m_tapsTaken; }
  EventsHandler* handler() const { return m_handler.get(); }
  std::string ToString() const;

  // Raised with true when the head starts waiting for the tap, with false when the tap is accepted.
  Platform::EventList<bool> WaitForInput;

  // Called with each event as it executes (transcripts, tools); not part of the timing. The object
  // lives only during the call.
  Platform::EventList<const QueueObject&> Executed;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnStopLoading() override;

 private:
  void Run(const QueueObject& evt);
  void ComputeHeadMode();
  // The policy the engine setting "Events Handler" names; the default one, with an error logged,
  // when the setting is missing or names no policy.
  std::unique_ptr<EventsHandler> CreateHandler() const;

  static inline Queue* s_instance = nullptr;

  std::deque<QueueObject> m_queue;
  std::unique_ptr<EventsHandler> m_handler;
  std::vector<std::unique_ptr<QueueEvent>> m_events;
  bool m_noDelay = false;
  bool m_pause = false;
  bool m_catchingUp = false;
  bool m_caughtUp = false;  // the loading is over: the catching up ends once the list is empty
  QueueMode m_mode = QueueMode::Time;
  float m_value = 0;
  float m_timer = 0;
  float m_resetTimer = 1.0f;
  int64_t m_tapsTaken = 0;
};

}  // namespace Quillmark
