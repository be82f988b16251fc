#include "app/TerminalFrontend.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "app/GameSession.h"
#include "app/Interrupt.h"
#include "app/TerminalText.h"
#include "app/TerminalTexts.h"
#include "display/MessagesCreator.h"
#include "display/UIManager.h"
#include "engine/presentation/PresentationEvents.h"
#include "engine/presentation/QueueObject.h"
#include "engine/settings/FictionLanguage.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Story.h"
#include "engine/system/GameSystem.h"
#include "engine/texts/SpeakerNames.h"
#include "flow/loader/GameLoader.h"
#include "flow/popup/Popup.h"
#include "flow/queue/Queue.h"
#include "flow/queue/TapPacing.h"
#include "platform/core/Find.h"
#include "platform/core/Time.h"
#include "scenery/Background.h"
#include "toolkit/settings/TextSpeed.h"

namespace Quillmark::App {

namespace {

namespace Key = TerminalKey;
using TerminalTexts::Say;

constexpr const char* s_bold = "\033[1m";
constexpr const char* s_faint = "\033[2m";
constexpr const char* s_plain = "\033[0m";

// Asks the terminal first, then COLUMNS, and falls back to 80. Both measured widths are held
// between 40 and 100: a 200-column window gives 100, while COLUMNS set to "abc" reads as 0 and
// gives 80.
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

// The last part of a resource path: "Musics/rain_loop" -> "rain_loop".
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cast gives null for a null line and for a line of another type, and both count as having no
// skin.
std::optional<std::string> SkinOf(const IFictionObject* line) {
  const auto* punchline = dynamic_cast<const CustomPunchline*>(line);
  return punchline ? punchline->skin : std::nullopt;
}

// Whom the player plays: the skin of most lines the story offers that player alone.
std::optional<std::string> PlayerSkin(const Story& story, int32_t player) {
  // Only lines whose mask is exactly this player's bit count: for player 1 that is 2, and a line
  // with mask 3, shared with player 0, is left out. The shift needs a player of 0 or more, which
  // Introduce ensures by handling every-side play first.
  std::map<std::string, int> counts;
  for (const auto& object : story.fictionObjects())
    if (object && object->isPlayerInput() && object->mask().value() == (1 << player))
      if (const auto skin = SkinOf(object.get())) ++counts[*skin];
  // On a tie the first largest entry wins, which in this ordered map is the skin that sorts first.
  const auto most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? std::nullopt : std::optional<std::string>(most->first);
}

}  // namespace

TerminalFrontend::TerminalFrontend(std::ostream& out, LineReader& input, TerminalDef def, RunStatus& status)
    : m_out(out),
      m_input(input),
      m_def(def),
      m_status(status),
      m_width(TerminalWidth()),
      m_styled(::isatty(STDOUT_FILENO) != 0),
      m_typedOnTerminal(::isatty(STDIN_FILENO) != 0),
      m_interface([this](const std::string& text, bool emphasised) { Line(text, emphasised ? s_bold : nullptr); },
                  [this](const std::string& text) { Prompt(text); }, m_width),
      m_echo(STDIN_FILENO) {}

std::optional<bool> TerminalFrontend::Ask(std::ostream& out, LineReader& input, const std::string& question) {
  for (const auto& line : Wrap(question, TerminalWidth())) out << line << '\n';
  out << Say(Key::YesNo) << std::flush;
  while (!Interrupted()) {
    // A waiting line is taken before the end of input is considered, so an answer piped in just
    // before the end still counts.
    if (const auto line = input.Take()) {
      if (*line == "q" || *line == "quit") break;
      if (const auto yes = TerminalTexts::YesOrNo(*line)) {
        out << '\n';
        return yes;
      }
      out << Say(Key::YesNo) << std::flush;
    } else if (input.closed()) {
      break;
    } else {
      input.Wait(100);
    }
  }
  out << '\n';
  return std::nullopt;
}

void TerminalFrontend::Poll() {
  GameSession* session = GameSession::instance();
  if (session && session != m_followed.Get()) Follow(*session);
  if (m_followed && !m_display.IsAlive()) WatchDisplay();
  Popup* popup = Popup::TryInstance();
  const bool popupShown = popup && popup->isShown();
  // Asked last: lines shown after the question (the story goes on beneath a popup) ask it again,
  // so it is never left above them unseen.
  if (popupShown && (!m_popupAsked || m_linesShown != m_popupAskedAt)) {
    for (const std::string& line : WrapAfter("! ", StripMarkup(popup->message()), m_width)) Line(line, s_bold);
    Prompt(popup->type() == Popup::Type::ValidationBox ? Say(Key::YesNo) : Say(Key::Enter) + " ");
    m_popupAskedAt = m_linesShown;
  }
  m_popupAsked = popupShown;
  const bool questionShown = session && !session->question().empty();
  if (questionShown && (!m_questionAsked || m_linesShown != m_questionAskedAt)) {
    for (const std::string& line : WrapAfter("! ", session->question(), m_width)) Line(line, s_bold);
    Prompt(Say(Key::YesNo));
    m_questionAskedAt = m_linesShown;
  }
  m_questionAsked = questionShown;
  if (const Queue* queue = Queue::instance(); session && queue) {
    // A continued offline game is fast-forwarded to where it was left, as a room replays its history.
    if (queue->catchingUp() || session->catchingUp()) m_catchingUp = true;
    if (m_catchingUp && !queue->catchingUp() && !session->catchingUp()) ShowCaughtUp();
  }
  if (session && !m_restoreSeen) {
    // A saved game is replayed up to the turn it was saved on: the mark comes where it goes on.
    const auto* loader = Platform::FindObjectOfType<GameLoader>(true);
    if (loader && loader->resume() != GameLoader::Resume::Pending) {
      m_restoreSeen = true;
      m_restored =
          loader->resume() == GameLoader::Resume::Restored || loader->resume() == GameLoader::Resume::Restarted;
    }
  }
  if (session && !popupShown && !questionShown) {
    const Queue* queue = Queue::instance();
    for (const std::string& line : m_roomStatus.Take(!queue || queue->queue().empty())) Line(line, s_faint);
  }
  if (!session && !popupShown) m_interface.Refresh();
  m_echo.Hide(!session && !popupShown && m_interface.AskingForSecret());
  if (session && !session->failure().empty()) {
    Platform::Application::Current().Quit();
    return;
  }
  Pace();
  ReadInput();
}

void TerminalFrontend::Follow(GameSession& session) {
  m_followed = &session;
  m_places = BackgroundNames::Load(FictionLanguage::index());
  // A game opened from the menus starts afresh, whatever the last one showed.
  m_historyShown = false;
  m_resumedAt.reset();
  m_restoreSeen = m_restored = false;
  m_introduced = false;
  m_askingAgain = false;
  m_lastSkin.reset();
  m_waitEnds.reset();
  m_interface.Reset();
  session.EventExecuted.Add([this](const QueueObject& evt) { Show(evt); });
  session.ButtonsOffered.Add([this](const auto&) { ShowOffer(); });
  session.DeadEnd.Add([this](bool ending) { ShowEnd(ending); });
}

void TerminalFrontend::WatchDisplay() {
  // The frontend follows whichever scene shows: the menus have no display.
  UIManager* display = Platform::FindObjectOfType<UIManager>(true);
  // Without a display m_display stays unset, and a later Poll tries again.
  if (!display) return;
  m_display = display;
  // Messages are printed as the display shows them, the line selected when the game was saved
  // included (it is shown directly, not through the queue).
  display->MessageShown.Add([this](const MessageData& message) {
    ShowHistory();
    ShowMessage(message);
  });
}

void TerminalFrontend::Introduce() {
  if (m_introduced) return;
  const auto* system = Platform::FindObjectOfType<GameSystem>(true);
  if (!system || !system->story()) return;
  m_introduced = true;
  if (PlaysEverySide()) {
    Line(Say(Key::EverySide), s_bold);
  } else if (const auto who =
                 TerminalTexts::PlayerName(system->player(), PlayerSkin(*system->story(), system->player()))) {
    Line(Say(Key::YouAre, {*who}), s_bold);
  }
  Line("");
}

bool TerminalFrontend::PlaysEverySide() const {
  const auto* system = Platform::FindObjectOfType<GameSystem>(true);
  // A negative player number stands for playing all sides; without a game system the answer is
  // false.
  return system && system->player() < 0;
}

void TerminalFrontend::ShowHistory() {
  Introduce();
  const UIManager* display = m_display.Get();
  if (m_historyShown || !display || display->restoredConversation().empty()) return;
  m_historyShown = true;
  for (const MessageData& message : display->restoredConversation()) ShowMessage(message);
  ShowResumed();
  // Where the story stands now: the place the saved game shows.
  if (const auto* background = Platform::FindObjectOfType<Background>(true)) ShowPlace(background->currentName());
}

void TerminalFrontend::ShowCaughtUp() {
  if (!m_catchingUp && !m_restored) return;
  m_catchingUp = m_restored = false;
  ShowResumed();
}

void TerminalFrontend::ShowResumed() {
  // Once per game: a restored history whose last turn is then played again is one resumption.
  if (m_resumedAt) return;
  Line(Say(Key::Resumed), s_faint);
  Line("");
  m_resumedAt = m_linesShown;
}

void TerminalFrontend::ShowPlace(const std::string& background) {
  const std::string place = m_places.Find(background);
  if (place.empty()) return;
  Line("— " + place + " —", s_bold);
  Line("");
  // Forgetting the last skin makes the first message after a place heading name its speaker again.
  m_lastSkin.reset();
}

void TerminalFrontend::ShowMessage(const MessageData& message) {
  const bool own = message.thisPlayer;
  const auto align = [&](const std::string& text) {
    if (!own) return text;
    const size_t length = DisplayLength(text);
    return length + 1 < m_width ? std::string(m_width - length - 1, ' ') + text : text;
  };
  if (message.skin != m_lastSkin && (!own || PlaysEverySide()))
    if (const auto who = SpeakerName(message.skin)) Line(align(TerminalTexts::AsLabel(*who)), s_faint);
  m_lastSkin = message.skin;
  if (message.data.type == PunchlineText::PictureType) {
    Line(align(Say(Key::Picture)), s_faint);
  } else {
    for (const auto& line : Bubble(message.data.text, m_width, own)) Line(line, own ? s_bold : nullptr);
  }
  Line("");
}

void TerminalFrontend::Show(const QueueObject& evt) {
  ShowHistory();
  if (const auto background = Events::FromQueueObject<Events::ChangeBackground>(evt))
    ShowPlace(NameOf(background->path));
  else if (!m_def.quietScenery)
    ShowScenery(evt);
}

void TerminalFrontend::ShowScenery(const QueueObject& evt) {
  using namespace Events;
  std::optional<std::string> line;
  if (const auto music = FromQueueObject<ChangeMusic>(evt))
    line = TerminalTexts::Find("Music", NameOf(music->path)).value_or(Say(Key::Music));
  else if (const auto sound = FromQueueObject<PlaySound>(evt))
    line = TerminalTexts::Find("Sound", NameOf(sound->sound)).value_or(Say(Key::Sound));
  else if (const auto character = FromQueueObject<ChangeCharacter>(evt))
    line = TerminalTexts::Find("Character", NameOf(character->path));  // most changes only clear the stage
  else if (const auto cutscene = FromQueueObject<PlayKinematic>(evt))
    line = TerminalTexts::Find("Cutscene", NameOf(cutscene->path)).value_or(Say(Key::Cutscene));
  else if (const auto map = FromQueueObject<MapSetActive>(evt))
    line = Say(map->active ? Key::MapShown : Key::MapHidden);
  else if (const auto zone = FromQueueObject<MapSetZoomActive>(evt); zone && zone->active)
    line = Say(Key::MapZone);
  if (line) Line(*line, s_faint);
}

void TerminalFrontend::ShowOffer() {
  ShowHistory();
  ShowCaughtUp();
  const auto& offer = m_followed.Get()->offer();
  for (size_t i = 0; i < offer.size(); ++i)
    for (const auto& line : WrapAfter("  " + std::to_string(i + 1) + ") ", StripMarkup(offer[i].text), m_width))
      Line(line);
  std::string prompt;
  if (PlaysEverySide() && !offer.empty())
    if (const auto skin = SkinOf(offer.front().line))
      if (const auto who = SpeakerName(*skin)) prompt = Say(Key::Turn, {TerminalTexts::AsLabel(*who)});
  prompt += offer.size() == 1 ? Say(Key::ChooseOne) : Say(Key::Choose, {std::to_string(offer.size())});
  Prompt(prompt);
}

void TerminalFrontend::ShowEnd(bool ending) {
  ShowCaughtUp();
  Line(ending ? Say(Key::TheEnd) : Say(Key::StoryStops), s_bold);
  Line("");
  m_askingAgain = true;
  AskAgain();
}

void TerminalFrontend::AskAgain() {
  // Without the menus to go back to, the question is whether to play again; from the menus, the
  // end leads to a new game or back to them.
  Prompt(m_def.askPlayAgain ? Say(Key::PlayAgain) + " " + Say(Key::YesNo) : Say(Key::EndChoice));
}

void TerminalFrontend::Pace() {
  GameSession* session = m_followed.Get();
  if (!session || !session->waitingForTap()) {
    m_waitEnds.reset();
    if (session && m_def.pace == Pace::RealTime) CueTyping();
    return;
  }
  // The first poll of a wait sets its end time; later polls compare the clock with it and tap once
  // it has passed.
  if (!m_waitEnds)
    StartWait();
  else if (Platform::Time::time() >= *m_waitEnds)
    Tap();
}

void TerminalFrontend::StartWait() {
  ShowHistory();
  if (m_def.pace == Pace::Tap) {
    m_waitEnds = std::numeric_limits<double>::infinity();
    Prompt("  " + Say(Key::Enter) + " ");
    return;
  }
  const Queue* queue = Queue::instance();
  if (!queue || queue->queue().empty()) return;
  const TapWait wait = WaitBefore(queue->queue().front(), TextSpeeds::Scale(TextSpeeds::Current()));
  m_waitEnds = Platform::Time::time() + wait.seconds;
  ShowTyping(wait.typist);
}

void TerminalFrontend::CueTyping() {
  const Queue* queue = Queue::instance();
  // An open prompt stops the cue from being redrawn on each poll or from replacing a prompt that
  // awaits an answer.
  if (m_promptOpen || !queue || queue->pause() || queue->queue().empty() || queue->mode() != QueueMode::Time) return;
  ShowTyping(WaitBefore(queue->queue().front()).typist);
}

void TerminalFrontend::ShowTyping(const std::string& typist) {
  // The cue is a terminal's: written to a file it would stay behind as a line of its own.
  if (!m_styled || typist.empty() || MessagesCreator::IsNarration(typist)) return;
  if (const auto who = SpeakerName(typist)) Prompt(Say(Key::Typing, {TerminalTexts::AsLabel(*who)}));
}

void TerminalFrontend::Tap(bool typed) {
  // Cleared before the session is tapped, so that the next wait gets an end time of its own.
  m_waitEnds.reset();
  // The Enter that answered a wait moved a terminal's cursor below its cue: the cue goes with it.
  if (typed && m_promptOpen && m_styled && m_typedOnTerminal) {
    // Goes up one row, back to its start, and erases it. Both input and output must be terminals,
    // because only an echoed Enter moves the cursor down.
    m_out << "\033[A\r\033[K";
    m_promptOpen = false;
  }
  EndPrompt();
  if (GameSession* session = m_followed.Get()) session->Tap();
}

void TerminalFrontend::TakeBackEnter() {
  // Its echo moved a terminal's cursor below the open prompt: the prompt goes back on its line, so
  // that a cue of the story's pace never stays behind in the scrollback.
  if (!m_promptOpen || !m_styled || !m_typedOnTerminal) return;
  m_out << "\033[A\r\033[K";
  m_promptOpen = false;
  Prompt(std::string(m_promptText));
}

void TerminalFrontend::Prompt(const std::string& text) {
  EndPrompt();
  m_promptText = text;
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
  ++m_linesShown;
  if (style && m_styled)
    m_out << style << text << s_plain << '\n';
  else
    m_out << text << '\n';
  m_out.flush();
}

void TerminalFrontend::ReadInput() {
  if (!m_typed) m_typed = m_input.Take();
  if (!m_typed) {
    // Nobody can answer any more: the game ends here, its save kept.
    if (m_input.closed()) {
      Line("");
      Stop();
    }
    return;
  }
  // In real time, Enter hurries the story on: it ends the wait in progress, or does nothing.
  const bool asked = PopupShown() || m_askingAgain || (m_followed && !m_followed->question().empty());
  if (m_def.pace == Pace::RealTime && m_typed->empty() && !asked) {
    m_typed.reset();
    if (m_waitEnds)
      Tap(true);
    else
      TakeBackEnter();
    return;
  }
  // Lines typed ahead wait for the prompt they answer: one answer per frame, since each changes
  // what is awaited next.
  // A quit typed during a scene change waits for the scene it would leave.
  const bool quit = (*m_typed == "q" || *m_typed == "quit") && !InterfaceTerminal::Changing();
  if (quit || Awaiting()) {
    const std::string line = std::move(*m_typed);
    m_typed.reset();
    Answer(line);
  }
}

void TerminalFrontend::Stop() {
  if (GameSession* session = m_followed.Get())
    session->RequestQuit();
  else
    Platform::Application::Current().Quit();
}

bool TerminalFrontend::PopupShown() const {
  const Popup* popup = Popup::TryInstance();
  return popup && popup->isShown();
}

bool TerminalFrontend::Awaiting() const {
  if (PopupShown() || m_askingAgain) return true;
  const GameSession* session = m_followed.Get();
  // Outside a game the interface scenes decide whether a line is expected.
  if (!session) return m_interface.Awaiting();
  return !session->offer().empty() || !session->question().empty() ||
         (m_def.pace == Pace::Tap && session->waitingForTap());
}

void TerminalFrontend::Answer(const std::string& input) {
  if (input == "q" || input == "quit") {
    Stop();
    return;
  }
  if (Popup* popup = Popup::TryInstance(); popup && popup->isShown()) {
    const auto yes = input.empty() ? std::optional<bool>(true) : TerminalTexts::YesOrNo(input);
    if (popup->type() != Popup::Type::ValidationBox || (yes && *yes))
      popup->Validate();
    else if (yes)
      popup->Cancel();
    else
      Prompt(Say(Key::YesNo));
    return;
  }
  if (m_askingAgain) {
    if (!m_def.askPlayAgain) {
      GameSession* session = m_followed.Get();
      if ((input != "1" && input != "2") || !session) return AskAgain();
      EndPrompt();
      m_askingAgain = false;
      session->GoOn(input == "1" ? GameSession::WayOn::PlayAgain : GameSession::WayOn::MainMenu);
      return;
    }
    auto yes = TerminalTexts::YesOrNo(input);
    // A script that pipes in lines of its own (yes 1 | quillmark play) will never say: it is done.
    if (!yes && !m_typedOnTerminal) yes = false;
    if (!yes) return AskAgain();
    EndPrompt();
    m_status.playAgain = *yes;
    Stop();
    return;
  }
  GameSession* session = m_followed.Get();
  if (!session) {
    m_interface.Answer(input);
    return;
  }
  if (!session->question().empty()) {
    if (const auto yes = input.empty() ? std::optional<bool>(true) : TerminalTexts::YesOrNo(input))
      session->AnswerQuestion(*yes);
    else
      Prompt(Say(Key::YesNo));
    return;
  }
  if (!session->offer().empty()) {
    const int number = std::atoi(input.c_str());
    const size_t count = session->offer().size();
    if (number >= 1 && static_cast<size_t>(number) <= count && std::to_string(number) == input) {
      Line("");
      session->Choose(static_cast<size_t>(number - 1));
    } else {
      Prompt(TerminalTexts::NotOfferedPrompt(count));
    }
    return;
  }
  if (session->waitingForTap()) Tap(true);
}

}  // namespace Quillmark::App
