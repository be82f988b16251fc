#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/HeadlessFrontend.h"
#include "app/Interrupt.h"
#include "app/LineReader.h"
#include "app/MenuStart.h"
#include "app/OffscreenFrontend.h"
#include "app/OnlineCommands.h"
#include "app/QuickTest.h"
#include "app/RunStatus.h"
#include "app/SavedGame.h"
#include "app/SoundOutput.h"
#include "app/StoryList.h"
#include "app/TerminalFrontend.h"
#include "app/TerminalTexts.h"
#include "app/Transcript.h"
#include "display/AutoContinue.h"
#include "engine/texts/SpeakerNames.h"
#include "flow/popup/Popup.h"
#include "flow/scenes/ApplicationManager.h"
#include "platform/Log.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/core/Awaitables.h"
#include "platform/system/DataFolders.h"
#include "scenery/RainFall.h"
#include "toolkit/settings/SettingActions.h"
#include "toolkit/settings/SettingsFile.h"

namespace {

using namespace Quillmark::App;

std::unique_ptr<Platform::Frontend> MakeFrontend(const CommandLine& options, LineReader& input, RunStatus& status) {
  switch (options.frontend) {
    case Frontend::Headless:
      return std::make_unique<HeadlessFrontend>(options.choose, options.answerYes, status, options.stopAfter);
    case Frontend::Terminal:
      return std::make_unique<TerminalFrontend>(
          std::cout, input, TerminalDef{options.pace, options.quietScenery, options.command == Command::Play}, status);
    case Frontend::Window: {
      Platform::WindowDef window;
      window.fullScreen = Quillmark::WindowedSetting::SavedFullScreen().value_or(false);
      return std::make_unique<Platform::WindowFrontend>(window);
    }
    case Frontend::Offscreen:
      return std::make_unique<OffscreenFrontend>(
          *options.screenshots,
          std::make_unique<HeadlessFrontend>(options.choose, options.answerYes, status, options.stopAfter));
  }
  return nullptr;
}

// While the terminal shows the story, what libraries write to the standard error (a sound system
// without a device complains there) goes to the log file instead of over the story; our own
// messages are printed once it is back.
class StandardErrorToFile {
 public:
  // If the file cannot be opened, m_saved stays -1, standard error is left alone and the
  // destructor does nothing.
  explicit StandardErrorToFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // What is still buffered belongs to the old destination, so it is flushed before the
    // descriptor changes; the destructor does the same on the way back.
    std::cerr.flush();
    // The duplicate is the only way back to the terminal once descriptor 2 points at the file.
    m_saved = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~StandardErrorToFile() {
    if (m_saved < 0) return;
    std::cerr.flush();
    ::dup2(m_saved, STDERR_FILENO);
    ::close(m_saved);
  }
  // A copy would restore and close the same saved descriptor a second time.
  StandardErrorToFile(const StandardErrorToFile&) = delete;
  StandardErrorToFile& operator=(const StandardErrorToFile&) = delete;

 private:
  int m_saved = -1;
};

// Each handler holds a share of the transcript, so the file stays open for as long as the session
// keeps the handlers.
void Transcribe(GameSession& session, std::shared_ptr<Transcript> transcript) {
  session.EventExecuted.Add([transcript](const Quillmark::QueueObject& evt) { transcript->WriteEvent(evt); });
  session.ButtonsOffered.Add([transcript](const auto& lines) { transcript->WriteButtons(lines); });
  session.DeadEnd.Add([transcript](bool ending) { transcript->WriteDeadEnd(ending); });
}

// A saved game of another story than the one asked for is never replaced unasked: the terminal
// asks, the other frontends stop with an error. Returns false when the run should end here.
bool SettleOtherStory(const CommandLine& options, LineReader& input, bool& startOver) {
  // With a new game already decided, or no story named, there is no conflict to settle.
  if (startOver || options.story.empty()) return true;
  const auto saved = SavedGame::StoryFile();
  if (!saved || SavedGame::SameStory(*saved, options.story)) return true;
  if (options.frontend != Frontend::Terminal)
    throw std::runtime_error("the saved game \"" + SavedGame::SavePath().string() + "\" is of " + *saved + ", not " +
                             options.story + ": give --new to start " + options.story + " (the saved game is kept as " +
                             SavedGame::BackupPath().filename().string() + " until the new one is saved)");
  const auto answer =
      TerminalFrontend::Ask(std::cout, input, TerminalTexts::Say(TerminalKey::OtherStory, {*saved, options.story}));
  // No answer ends the run with the saved game untouched. Yes sets startOver, so the caller starts
  // the named story afresh; no leaves it false and the saved story goes on.
  if (!answer) return false;
  startOver = *answer;
  if (!startOver) std::cout << TerminalTexts::Say(TerminalKey::GoingOn, {*saved}) << "\n\n";
  return true;
}

// The way on out of a game (its end, the in-game menu). From the menus: a new game of the same story, or the start
// menu, in the same run. From `play`: the run ends, and the next one plays again or opens the menus.
void TakeTheWayOn(GameSession& session, bool menus, RunStatus& status) {
  session.WayChosen.Add([&session, menus, &status](GameSession::WayOn choice) {
    const bool again = choice == GameSession::WayOn::PlayAgain;
    if (menus) {
      try {
        // Back at the menu before a new game's first save, the game it replaced is the one to go
        // on with: it is put back now, so that the menu offers to continue it.
        if (again)
          SavedGame::StartOver();
        else
          SavedGame::Settle();
      } catch (const std::exception& error) {
        Platform::Log::Error(std::string("The saved game cannot be put in order: ") + error.what(), "Game");
      }
      Quillmark::ApplicationManager::instance().LoadScene(again ? s_gameScene : s_startScene);
      return;
    }
    (again ? status.playAgain : status.openMenus) = true;
    session.RequestQuit();
  });
}

Platform::Task ShowOnceTheFrameRuns(std::string message) {
  co_await Platform::NextFrame{};
  Quillmark::Popup::instance().Activate(message);
}

// A damaged settings file is said once where the player looks: a popup over the menus or the game,
// or the standard error of an unattended run.
void TellOfDamagedSettings(const CommandLine& options) {
  const bool unattended = options.frontend == Frontend::Headless || options.frontend == Frontend::Offscreen;
  Quillmark::SettingsFile::SetDamageNotice([unattended](const std::string& message) {
    if (unattended)
      std::cerr << "quillmark: " << message << '\n';
    else
      Platform::Application::Current().StartTask(ShowOnceTheFrameRuns(message));
  });
}

// One game, from the scene's start to the end of its frame loop.
enum class Next { Stop, PlayAgain, Menus };

int PlayOnce(const CommandLine& options, int argc, char** argv, LineReader& input, bool startOver, Next& next) {
  RunStatus status;
  Platform::ApplicationDef def;
  if (options.frontend != Frontend::Headless && options.frontend != Frontend::Offscreen)
    def.clock = std::make_unique<Platform::RealClock>();
  Platform::Application app(std::move(def));
  // The terminal's screen is the story's: the engine's log goes to a file in the data folder.
  std::optional<StandardErrorToFile> quiet;
  if (options.frontend == Frontend::Terminal) {
    const auto log = Platform::DataFolders::PersistentPath() / "quillmark.log";
    Platform::Log::WriteToFile(log);
    quiet.emplace(log);
  }
  // A player hears the game; unattended runs keep the simulated mixer.
  if (options.frontend == Frontend::Terminal || options.frontend == Frontend::Window) UseSoundDevice();
  app.StartTask(QuitOnInterrupt());
  TellOfDamagedSettings(options);
  RegisterComponents();
  PrepareServices(options);
  PrepareRunServices(argc, argv);
  const bool menus = options.command == Command::Menus;
  // Online, the room names the story and the player, and the offline save is not touched.
  if (!menus && !options.online.online) {
    CheckPlayer(options, StoryToPlay(options));
    if (!SettleOtherStory(options, input, startOver)) return 0;
    if (startOver) SavedGame::StartOver();
  }
  auto transcript = options.transcript ? std::make_shared<Transcript>(*options.transcript) : nullptr;
  const Platform::ListenerId endListener =
      GameSession::Opened.Add([menus, &status](GameSession& session) { TakeTheWayOn(session, menus, status); });
  app.SetFrontend(MakeFrontend(options, input, status));
  Quillmark::AutoContinue::SetPacing(options.frontend == Frontend::Window);
  Quillmark::RainFall::SetMoving(options.frontend == Frontend::Window);
  if (menus) {
    ChooseServer(options.online);
    if (options.frontend == Frontend::Terminal) AskForThePasswordInTheTerminal();
    OpenStartScene(options);
  } else if (options.online.online) {
    StartOnlineGame(options, status, [transcript](GameSession& session) {
      if (transcript) Transcribe(session, transcript);
    });
  } else {
    // Offline the chosen server only counts the endings reached.
    ChooseServer(options.online);
    GameSession& session = OpenGameScene(options);
    if (transcript) Transcribe(session, transcript);
  }
  app.Run();
  GameSession::Opened.Remove(endListener);
  EndOnlineGame();
  SavedGame::Settle();
  if (const GameSession* session = GameSession::instance())
    if (const std::string failure = session->failure(); !failure.empty()) status.Fail(failure);
  quiet.reset();
  if (!status.error.empty()) {
    std::cerr << "quillmark: " << status.error << '\n';
    return 1;
  }
  if (Interrupted()) return 0;
  next = status.playAgain ? Next::PlayAgain : status.openMenus ? Next::Menus : Next::Stop;
  return 0;
}

int Play(const CommandLine& options, int argc, char** argv) {
  LineReader input(STDIN_FILENO);
  SavedGame::Settle();
  CommandLine run = options;
  bool startOver = options.newGame;
  for (Next next = Next::PlayAgain; next != Next::Stop; startOver = true) {
    next = Next::Stop;
    if (const int status = PlayOnce(run, argc, argv, input, startOver, next); status != 0) return status;
    // The menus take over from a game played by `play`.
    if (next == Next::Menus) run.command = Command::Menus;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "quillmark: " << parsed.error << '\n' << Usage();
    return 2;
  }
  const CommandLine& options = parsed.options;
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  InstallInterruptHandler();
  // Speakers a story's cast does not name are named by the interface texts, for every frontend.
  Quillmark::SetInterfaceSpeakerNames(&TerminalTexts::InterfaceSpeaker);
  try {
    if (options.dataDir) Platform::DataFolders::SetPersistentPath(*options.dataDir);
    Platform::TemporaryFolderCleanup cleanup;
    switch (options.command) {
      case Command::QuickTest:
        return RunQuickTest(options, std::cout);
      case Command::Stories: {
        Platform::Application app;
        return RunStories(options, std::cout);
      }
      case Command::Account:
      case Command::Friends:
        return RunOnlineCommand(options, std::cout);
      case Command::Menus:
      case Command::Play:
        return Play(options, argc, argv);
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quillmark: " << e.what() << '\n';
    return 1;
  }
}
