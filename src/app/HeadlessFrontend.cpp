#include "app/HeadlessFrontend.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "app/GameSession.h"
#include "app/OnlineCommands.h"
#include "engine/presentation/EventNames.h"
#include "engine/settings/FictionRandom.h"
#include "engine/system/BotChoice.h"
#include "engine/system/GameSystem.h"
#include "flow/popup/Popup.h"
#include "flow/queue/Queue.h"
#include "flow/scenes/ApplicationManager.h"
#include "platform/core/Find.h"
#include "platform/core/Time.h"

#include <chrono>
#include <thread>

namespace Quillmark::App {

HeadlessFrontend::~HeadlessFrontend() {
  if (GameSession* session = m_counted.Get()) session->EventExecuted.Remove(m_countListener);
}

bool HeadlessFrontend::TimeToStop(GameSession& session) {
  if (!m_stopAfter) return false;
  if (m_counted.Get() != &session) {
    m_counted = &session;
    m_countListener = session.EventExecuted.Add([this](const QueueObject& evt) {
      if (EventNameOf(evt.hash) == m_stopAfter->event) ++m_runs;
    });
  }
  return m_runs >= m_stopAfter->count;
}

void HeadlessFrontend::Poll() {
  Platform::Application& app = Platform::Application::Current();
  GameSession* session = GameSession::instance();
  // Nobody is there to say how a save the story no longer fits, or a damaged one, should go on.
  if (const std::string changed = session ? session->cannotGoOn() : std::string(); !changed.empty()) {
    m_status.Fail(changed);
    app.Quit();
    return;
  }
  if (Popup* popup = Popup::TryInstance(); popup && popup->isShown()) {
    if (m_answerYes)
      popup->Validate();
    else
      popup->Cancel();
    return;
  }
  // Online, the game scene opens once the server has found the room; going on offline reloads it.
  const ApplicationManager* scenes = ApplicationManager::TryInstance();
  if (!session && (OnlineGameOpening() || (scenes && scenes->isChanging()))) {
    WaitForTheServer();
    return;
  }
  if (!session) {
    m_status.Fail("the game scene has no session to play");
    app.Quit();
    return;
  }
  const bool stop = TimeToStop(*session);
  if (session->finished() || !session->failure().empty()) {
    app.Quit();
  } else if (stop && (session->waitingForTap() || !session->offer().empty())) {
    session->RequestQuit();
  } else if (session->waitingForTap()) {
    session->Tap();
  } else if (!session->offer().empty()) {
    Choose(*session);
  } else if (session->waitingForWorker()) {
    // Frames of the simulated clock cost nothing to skip: leave the processor to the disk's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else if (Platform::Time::time() - session->lastActivity() > s_idleLimit) {
    m_status.Fail("the game made no progress for " + std::to_string(static_cast<int>(s_idleLimit)) +
                  " s of game time: nothing to tap and no buttons offered");
    app.Quit();
  } else if (WaitsForTheServer()) {
    WaitForTheServer();
  }
}

bool HeadlessFrontend::WaitsForTheServer() {
  const GameSystem* game = Platform::FindObjectOfType<GameSystem>();
  const Queue* queue = Queue::instance();
  // While the queue shows what the story posted, the game is not waiting for anyone.
  return game && game->online() && (!queue || queue->queue().empty());
}

void HeadlessFrontend::WaitForTheServer() {
  // The simulated clock would otherwise race through the waits for the partner and the server: an
  // idle online frame lasts as long as it counts.
  std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 60.0));
}

void HeadlessFrontend::Choose(GameSession& session) {
  const auto& offer = session.offer();
  size_t index = 0;
  if (m_choices) {
    if (m_next == m_choices->size()) {
      // Every given choice is played and saved: the run stops at the next offer.
      Platform::Application::Current().Quit();
      return;
    }
    index = static_cast<size_t>((*m_choices)[m_next++]);
    if (index >= offer.size()) {
      m_status.Fail("--choose: choice " + std::to_string(m_next) + " is button " + std::to_string(index) +
                    ", but only buttons 0 to " + std::to_string(offer.size() - 1) + " are offered");
      Platform::Application::Current().Quit();
      return;
    }
  } else {
    // The bot's rule reads the lines only; it takes them as the turn loop hands them out.
    std::vector<IFictionObject*> lines;
    for (const auto& shown : offer) lines.push_back(const_cast<IFictionObject*>(shown.line));
    // Online, the partner's device replays this move without drawing: a draw here would leave the
    // two devices' random streams apart, and their stories with them.
    const GameSystem* game = Platform::FindObjectOfType<GameSystem>();
    const FictionRandom::State stream = FictionRandom::state();
    const IFictionObject* chosen = SelectByBotPriority(lines);
    if (game && game->online()) FictionRandom::SetState(stream);
    index = static_cast<size_t>(std::find(lines.begin(), lines.end(), chosen) - lines.begin());
  }
  if (!session.Choose(index)) {
    m_status.Fail("button " + std::to_string(index) + " could not be tapped");
    Platform::Application::Current().Quit();
  }
}

}  // namespace Quillmark::App
