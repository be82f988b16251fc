#pragma once

#include <optional>
#include <vector>

#include "app/RunStatus.h"
#include "platform/input/InputFrontend.h"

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
  HeadlessFrontend(std::optional<std::vector<int>> choices, bool answerYes, RunStatus& status)
      : m_choices(std::move(choices)), m_answerYes(answerYes), m_status(status) {}

 protected:
  void Poll() override;

 private:
  void Choose(GameSession& session);
  static bool WaitsForTheServer();
  static void WaitForTheServer();

  std::optional<std::vector<int>> m_choices;
  size_t m_next = 0;
  bool m_answerYes;
  RunStatus& m_status;
};

}  // namespace Quillmark::App
