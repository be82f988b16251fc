#pragma once

#include <optional>
#include <vector>

#include "app/CommandLine.h"
#include "app/RunStatus.h"
#include "platform/core/Ref.h"
#include "platform/input/InputFrontend.h"
#include "platform/ui/EventList.h"

namespace Quillmark::App {

class GameSession;

// Plays the game without output on the simulated clock: taps whenever the queue waits for one,
// answers popups as told, and chooses either the given button indices in order (then stops, its
// save written) or every local line by the bot's rule until the story ends.
class HeadlessFrontend final : public Platform::InputFrontend {
 public:
  // The longest the game may stay idle, in game seconds, before the run is given up as stuck.
  static constexpr float s_idleLimit = 600;

  // choices: null plays by the bot's rule.
  // stopAfter: the run stops at the player's first act after the event has run so many times.
  HeadlessFrontend(std::optional<std::vector<int>> choices, bool answerYes, RunStatus& status,
                   std::optional<CommandLine::StopAfter> stopAfter = std::nullopt)
      : m_choices(std::move(choices)), m_answerYes(answerYes), m_status(status), m_stopAfter(std::move(stopAfter)) {}
  ~HeadlessFrontend() override;

 protected:
  void Poll() override;

 private:
  void Choose(GameSession& session);
  // Counts the runs of the event the run stops after; true once it is time to stop.
  bool TimeToStop(GameSession& session);
  static bool WaitsForTheServer();
  static void WaitForTheServer();

  std::optional<std::vector<int>> m_choices;
  size_t m_next = 0;
  bool m_answerYes;
  RunStatus& m_status;
  std::optional<CommandLine::StopAfter> m_stopAfter;
  Platform::Ref<GameSession> m_counted;
  Platform::ListenerId m_countListener = 0;
  int m_runs = 0;
};

}  // namespace Quillmark::App
