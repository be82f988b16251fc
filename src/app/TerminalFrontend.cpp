#include "app/TerminalFrontend.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "app/EventNames.h"
#include "app/GameSession.h"
#include "app/LineReader.h"
#include "app/TerminalText.h"
#include "display/UIManager.h"
#include "engine/presentation/QueueObject.h"
#include "flow/popup/Popup.h"
#include "platform/core/Find.h"

namespace Quillmark::App {

namespace {

constexpr const char* s_bold = "\033[1m";
constexpr const char* s_faint = "\033[2m";
constexpr const char* s_plain = "\033[0m";

size_t TerminalWidth() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
    return std::clamp<size_t>(size.ws_col, 40, 100);
  if (const char* columns = std::getenv("COLUMNS")) {
    const int value = std::atoi(columns);
    if (value > 0) return std::clamp<size_t>(static_cast<size_t>(value), 40, 100);
  }
  return 80;
}

// The scenery events, as the short label of their line.
const std::map<std::string, std::string, std::less<>>& SceneryLabels() {
  static const std::map<std::string, std::string, std::less<>> s_labels = {
      {"ChangeBackground", "scenery"}, {"ChangeCharacter", "character"}, {"ChangeMusic", "music"},
      {"PlaySound", "sound"},          {"PlayKinematic", "cutscene"},    {"MapSetActive", "map shown"},
      {"MapSetLayer", "map layer"},    {"MapSetZoomActive", "map zone"}};
  return s_labels;
}

}  // namespace

TerminalFrontend::TerminalFrontend(std::ostream& out)
    : m_out(out),
      m_width(TerminalWidth()),
      m_styled(::isatty(STDOUT_FILENO) != 0),
      m_interface([this](const std::string& text, bool emphasised) { Line(text, emphasised ? s_bold : nullptr); },
                  [this](const std::string& text) { Prompt(text); }, m_width) {}

void TerminalFrontend::Poll() {
  GameSession* session = GameSession::instance();
  if (session && session != m_followed.Get()) Follow(*session);
  if (m_followed && !m_display.IsAlive()) WatchDisplay();
  Popup* popup = Popup::TryInstance();
  const bool popupShown = popup && popup->isShown();
  if (popupShown && !m_popupAsked) {
    Line("! " + StripMarkup(popup->message()), s_bold);
    Prompt(popup->type() == Popup::Type::ValidationBox ? "[y/n] " : "[Enter] ");
  }
  m_popupAsked = popupShown;
  const bool questionShown = session && !session->question().empty();
  if (questionShown && !m_questionAsked) {
    Line("! " + session->question(), s_bold);
    Prompt("[y/n] ");
  }
  m_questionAsked = questionShown;
  if (!session && !popupShown) m_interface.Refresh();
  if (session && (session->finished() || !session->failure().empty())) {
    Platform::Application::Current().Quit();
    return;
  }
  ReadInput();
}

void TerminalFrontend::Follow(GameSession& session) {
  m_followed = &session;
  m_historyShown = false;
  m_interface.Reset();
  session.EventExecuted.Add([this](const QueueObject& evt) { Show(evt); });
  session.ButtonsOffered.Add([this](const auto&) { ShowOffer(); });
  session.TapAwaited.Add([this] {
    ShowHistory();
    Prompt("  [Enter] ");
  });
  session.DeadEnd.Add([this](bool ending) { Line(ending ? "— The End —" : "— the story stops here —", s_bold); });
}

void TerminalFrontend::WatchDisplay() {
  UIManager* display = Platform::FindObjectOfType<UIManager>(true);
  if (!display) return;
  m_display = display;
  // Messages are printed as the display shows them, the line selected when the game was saved
  // included (it is shown directly, not through the queue).
  display->MessageShown.Add([this](const MessageData& message) {
    ShowHistory();
    ShowMessage(message, message.thisPlayer);
  });
}

void TerminalFrontend::ShowHistory() {
  const UIManager* display = m_display.Get();
  if (m_historyShown || !display || display->restoredConversation().empty()) return;
  m_historyShown = true;
  for (const MessageData& message : display->restoredConversation()) ShowMessage(message, message.thisPlayer);
  Line("— resumed —", s_faint);
}

void TerminalFrontend::ShowMessage(const MessageData& message, bool own) {
  if (message.data.type == PunchlineText::PictureType) {
    Line("[picture: " + message.data.text + "]", s_faint);
    return;
  }
  for (const auto& line : Bubble(message.data.text, m_width, own)) Line(line, own ? s_bold : nullptr);
  Line("");
}

void TerminalFrontend::Show(const QueueObject& evt) {
  ShowHistory();
  const std::string name = EventNameOf(evt.hash);
  if (name == "LaunchEnding") {
    Line("~ ending", s_faint);
  } else if (const auto label = SceneryLabels().find(name); label != SceneryLabels().end()) {
    std::string text = "~ " + label->second;
    for (const auto& parameter : evt.parameters) text += " " + parameter.ToString();
    Line(text, s_faint);
  }
}

void TerminalFrontend::ShowOffer() {
  ShowHistory();
  const auto& offer = m_followed.Get()->offer();
  for (size_t i = 0; i < offer.size(); ++i)
    for (const auto& line : Wrap(std::to_string(i + 1) + ") " + StripMarkup(offer[i].text), m_width - 4))
      Line("  " + line);
  Prompt("choose 1-" + std::to_string(offer.size()) + " (q quits) > ");
}

void TerminalFrontend::Prompt(const std::string& text) {
  EndPrompt();
  if (m_styled)
    m_out << s_faint << text << s_plain;
  else
    m_out << text;
  m_out.flush();
  m_promptOpen = true;
}

void TerminalFrontend::EndPrompt() {
  // A prompt that was answered, or overtaken by the story, gives its place to what follows.
  if (m_promptOpen) m_out << (m_styled ? "\r\033[K" : "\n");
  m_promptOpen = false;
}

void TerminalFrontend::Line(const std::string& text, const char* style) {
  EndPrompt();
  if (style && m_styled)
    m_out << style << text << s_plain << '\n';
  else
    m_out << text << '\n';
  m_out.flush();
}

void TerminalFrontend::ReadInput() {
  if (!m_typed) m_typed = m_input.Take();
  // Lines typed ahead wait for the prompt they answer: one answer per frame, since each changes
  // what is awaited next.
  if (m_typed && (*m_typed == "q" || *m_typed == "quit" || Awaiting())) {
    const std::string line = std::move(*m_typed);
    m_typed.reset();
    Answer(line);
  } else if (!m_typed && m_input.closed()) {
    // Nobody can answer any more: the game ends here, its save kept.
    Line("");
    Stop();
  }
}

void TerminalFrontend::Stop() {
  if (GameSession* session = m_followed.Get())
    session->RequestQuit();
  else
    Platform::Application::Current().Quit();
}

bool TerminalFrontend::Awaiting() const {
  if (const Popup* popup = Popup::TryInstance(); popup && popup->isShown()) return true;
  const GameSession* session = m_followed.Get();
  if (!session) return m_interface.Awaiting();
  return !session->offer().empty() || session->waitingForTap() || !session->question().empty();
}

void TerminalFrontend::Answer(const std::string& input) {
  if (input == "q" || input == "quit") {
    Stop();
    return;
  }
  if (Popup* popup = Popup::TryInstance(); popup && popup->isShown()) {
    if (input.empty() || input == "y" || input == "yes")
      popup->Validate();
    else if (input == "n" || input == "no")
      popup->Cancel();
    else
      Prompt("[y/n] ");
    return;
  }
  GameSession* session = m_followed.Get();
  if (!session) {
    m_interface.Answer(input);
    return;
  }
  if (!session->question().empty()) {
    if (input.empty() || input == "y" || input == "yes")
      session->AnswerQuestion(true);
    else if (input == "n" || input == "no")
      session->AnswerQuestion(false);
    else
      Prompt("[y/n] ");
    return;
  }
  if (!session->offer().empty()) {
    const int number = std::atoi(input.c_str());
    const size_t count = session->offer().size();
    if (number >= 1 && static_cast<size_t>(number) <= count && std::to_string(number) == input) {
      Line("");
      session->Choose(static_cast<size_t>(number - 1));
    } else {
      Prompt("a number from 1 to " + std::to_string(count) + ", or q > ");
    }
    return;
  }
  if (session->waitingForTap()) session->Tap();
}

}  // namespace Quillmark::App
