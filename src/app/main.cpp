#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/GameStart.h"
#include "app/HeadlessFrontend.h"
#include "app/Interrupt.h"
#include "app/OnlineCommands.h"
#include "app/QuickTest.h"
#include "app/RunStatus.h"
#include "app/TerminalFrontend.h"
#include "app/Transcript.h"
#include "platform/Log.h"
#include "platform/backends/WindowFrontend.h"
#include "platform/core/Application.h"
#include "platform/system/DataFolders.h"

namespace {

using namespace Quillmark::App;

std::unique_ptr<Platform::Frontend> MakeFrontend(const CommandLine& options, RunStatus& status) {
  switch (options.frontend) {
    case Frontend::Headless:
      return std::make_unique<HeadlessFrontend>(options.choose, options.answerYes, status);
    case Frontend::Terminal:
      return std::make_unique<TerminalFrontend>(std::cout);
    case Frontend::Window:
      return std::make_unique<Platform::WindowFrontend>();
  }
  return nullptr;
}

void Transcribe(GameSession& session, std::shared_ptr<Transcript> transcript) {
  session.EventExecuted.Add([transcript](const Quillmark::QueueObject& evt) { transcript->WriteEvent(evt); });
  session.ButtonsOffered.Add([transcript](const auto& lines) { transcript->WriteButtons(lines); });
  session.DeadEnd.Add([transcript](bool ending) { transcript->WriteDeadEnd(ending); });
}

int Play(const CommandLine& options) {
  RunStatus status;
  Platform::ApplicationDef def;
  if (options.frontend != Frontend::Headless) def.clock = std::make_unique<Platform::RealClock>();
  Platform::Application app(std::move(def));
  // The terminal's screen is the story's: the engine's log goes to a file in the data folder.
  if (options.frontend == Frontend::Terminal)
    Platform::Log::WriteToFile(Platform::DataFolders::PersistentPath() / "quillmark.log");
  app.StartTask(QuitOnInterrupt());
  RegisterComponents();
  PrepareServices(options);
  auto transcript = options.transcript ? std::make_shared<Transcript>(*options.transcript) : nullptr;
  app.SetFrontend(MakeFrontend(options, status));
  if (options.online.online) {
    StartOnlineGame(options, status, [transcript](GameSession& session) {
      if (transcript) Transcribe(session, transcript);
    });
  } else {
    GameSession& session = OpenGameScene(options);
    if (transcript) Transcribe(session, transcript);
  }
  app.Run();
  EndOnlineGame();
  if (const GameSession* session = GameSession::instance())
    if (const std::string failure = session->failure(); !failure.empty()) status.Fail(failure);
  if (!status.error.empty()) {
    std::cerr << "quillmark: " << status.error << '\n';
    return 1;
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
  try {
    if (options.dataDir) Platform::DataFolders::SetPersistentPath(*options.dataDir);
    Platform::TemporaryFolderCleanup cleanup;
    switch (options.command) {
      case Command::QuickTest:
        return RunQuickTest(options, std::cout);
      case Command::Account:
      case Command::Friends:
        return RunOnlineCommand(options, std::cout);
      case Command::Play:
        break;
    }
    return Play(options);
  } catch (const std::exception& e) {
    std::cerr << "quillmark: " << e.what() << '\n';
    return 1;
  }
}
