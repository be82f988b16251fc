#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/SmokeScene.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"

int main(int argc, char** argv) {
  using namespace Quillmark::App;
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
  try {
    Platform::Resources::SetRoot(options.resources);
    if (options.dataDir) Platform::DataFolders::SetPersistentPath(*options.dataDir);
    Platform::TemporaryFolderCleanup cleanup;

    Platform::ApplicationDef def;
    if (options.frontend != Frontend::Headless) def.clock = std::make_unique<Platform::RealClock>();
    Platform::Application app(std::move(def));
    RegisterSmokeScene(std::cout);
    Platform::SceneManager::LoadScene("Smoke");
    app.Run();
  } catch (const std::exception& e) {
    std::cerr << "quillmark: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
