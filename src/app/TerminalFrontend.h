#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "app/CommandLine.h"
#include "app/InterfaceTerminal.h"
#include "app/LineReader.h"
#include "app/RunStatus.h"
#include "app/TerminalEcho.h"
#include "app/TerminalRoomStatus.h"
#include "platform/core/Ref.h"
#include "platform/input/InputFrontend.h"
#include "scenery/BackgroundNames.h"

namespace Quillmark {
struct MessageData;
class UIManager;
struct QueueObject;
}  // namespace Quillmark

namespace Quillmark::App {

class GameSession;

struct TerminalDef {
  Pace pace = Pace::RealTime;
  bool quietScenery = false;
  // At the end of the story, ask whether to play again (without the menus to go back to).
  bool askPlayAgain = true;
};

// The conversation as text in the terminal (and, outside the game, the interface scenes through
// InterfaceTerminal): who speaks above their messages, the local player's
// lines on the right, the others' on the left, places and scenery as short lines, the offered lines
// numbered. By default the conversation runs in real time, the partner "typing" between messages,
// and Enter skips a wait; in tap mode every wait asks for Enter. Input is read a line at a time
// without blocking the frame loop: a number chooses, q quits; popups and the question at the end
// are asked as prompts. Every word of its own comes from the interface texts. Only bold and faint
// are used, so the text stays readable in the terminal's own colours.
class TerminalFrontend final : public Platform::InputFrontend {
 public:
  // `input` outlives the frontend: lines typed ahead stay in it from one game to the next.
  TerminalFrontend(std::ostream& out, LineReader& input, TerminalDef def, RunStatus& status);

  // A yes-or-no question asked before a game runs. Nothing when the input ends, q is typed or the
  // run is interrupted first.
  static std::optional<bool> Ask(std::ostream& out, LineReader& input, const std::string& question);

 protected:
  void Poll() override;

 private:
  void Follow(GameSession& session);
  void Introduce();
  void Show(const QueueObject& evt);
  void ShowScenery(const QueueObject& evt);
  // A background's place name, when it has one.
  void ShowPlace(const std::string& background);
  void ShowMessage(const MessageData& message);
  void WatchDisplay();
  void ShowHistory();
  // A room resumed from its history has caught up: from here on the game goes at its pace.
  void ShowCaughtUp();
  // "— resumed —": the game goes on from here.
  void ShowResumed();
  void ShowOffer();
  void ShowEnd(bool ending);
  void AskAgain();
  void Pace();
  void StartWait();
  // During the queue's own delay before a partner's message: the partner is typing.
  void CueTyping();
  void ShowTyping(const std::string& typist);
  // Ends the wait for a tap; `typed` when a typed line ended it.
  void Tap(bool typed = false);
  void Prompt(const std::string& text);
  void EndPrompt();
  // An Enter that had nothing to skip.
  void TakeBackEnter();
  void Line(const std::string& text, const char* style = nullptr);
  void Answer(const std::string& input);
  void ReadInput();
  bool PopupShown() const;
  // A popup, the offered lines, the question at the end or (in tap mode) a wait expects an answer.
  bool Awaiting() const;
  bool PlaysEverySide() const;
  // Quits once the turn in progress is saved.
  void Stop();

  std::ostream& m_out;
  LineReader& m_input;
  TerminalDef m_def;
  RunStatus& m_status;
  size_t m_width;
  bool m_styled;
  // Typed lines are echoed by the terminal itself.
  bool m_typedOnTerminal;
  Platform::Ref<GameSession> m_followed;
  bool m_popupAsked = false;
  bool m_introduced = false;
  bool m_questionAsked = false;
  // Lines shown so far, and how many when the popup and the question were last asked.
  size_t m_linesShown = 0;
  size_t m_popupAskedAt = 0;
  size_t m_questionAskedAt = 0;
  // The restored conversation is shown once, before anything else of the session.
  bool m_historyShown = false;
  // A resumed room replays its history at once: "— resumed —" once it has caught up (at the
  // latest when this player is offered lines, which the replay never does).
  bool m_catchingUp = false;
  // The game opened from a save; known once its loader has read it.
  bool m_restoreSeen = false;
  bool m_restored = false;
  std::optional<size_t> m_resumedAt;  // m_linesShown just after "— resumed —"
  bool m_askingAgain = false;
  Platform::Ref<UIManager> m_display;
  BackgroundNames m_places;
  // The skin of the last message shown: a speaker's name is shown when the speaker changes.
  std::optional<std::string> m_lastSkin;
  // While the queue waits for a tap: the game time at which the wait ends by itself.
  std::optional<double> m_waitEnds;
  bool m_promptOpen = false;
  std::string m_promptText;  // the open prompt's
  // The line typed ahead that waits for the prompt it answers.
  std::optional<std::string> m_typed;
  InterfaceTerminal m_interface;
  // Online: who is choosing, the connection, this player's move on its way.
  TerminalRoomStatus m_roomStatus;
  // Off while a menu's password field is being typed.
  TerminalEcho m_echo;
};

}  // namespace Quillmark::App
