#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/InterfaceTerminal.h"
#include "app/LineReader.h"
#include "platform/core/Ref.h"
#include "platform/input/InputFrontend.h"

namespace Quillmark {
struct MessageData;
class UIManager;
struct QueueObject;
}  // namespace Quillmark

namespace Quillmark::App {

class GameSession;

// The conversation as text in the terminal (and, outside the game, the interface scenes through
// InterfaceTerminal): the local player's lines on the right, the partner's
// and the system's on the left, pictures and scenery as short lines, the offered lines numbered.
// Input is read a line at a time without blocking the frame loop: a number chooses, Enter
// continues, q quits; popups are asked as prompts. Only bold and faint are used, so the text stays
// readable in the terminal's own colours.
class TerminalFrontend final : public Platform::InputFrontend {
 public:
  explicit TerminalFrontend(std::ostream& out);

 protected:
  void Poll() override;

 private:
  void Follow(GameSession& session);
  void Show(const QueueObject& evt);
  void ShowMessage(const MessageData& message, bool own);
  void WatchDisplay();
  void ShowHistory();
  void ShowOffer();
  void Prompt(const std::string& text);
  void EndPrompt();
  void Line(const std::string& text, const char* style = nullptr);
  void Answer(const std::string& input);
  void ReadInput();
  // A popup, the offered lines or a wait for the tap expects an answer.
  bool Awaiting() const;
  // Quits once the turn in progress is saved.
  void Stop();

  std::ostream& m_out;
  size_t m_width;
  bool m_styled;
  Platform::Ref<GameSession> m_followed;
  bool m_popupAsked = false;
  bool m_questionAsked = false;
  // The restored conversation is shown once, before anything else of the session.
  bool m_historyShown = false;
  Platform::Ref<UIManager> m_display;
  bool m_promptOpen = false;
  LineReader m_input;
  // The line typed ahead that waits for the prompt it answers.
  std::optional<std::string> m_typed;
  InterfaceTerminal m_interface;
};

}  // namespace Quillmark::App
