/*
 * Runs a story in the terminal as a component in a scene of its own. RunQuickTest sets up the
 * application and the scene; Awake then makes the story and starts MoveNext, which stores the
 * offered objects and prints them. Update passes typed lines to Answer, which selects, saves or
 * loads, and a selection or a load starts MoveNext again. A failure to start travels back through
 * the shared RunStatus.
 */
#include "app/QuickTest.h"

#include <array>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "app/GameStart.h"
#include "app/Interrupt.h"
#include "engine/files/FileLoader.h"
#include "engine/story/MoveNextResult.h"
#include "engine/story/Punchline.h"
#include "engine/story/Story.h"
#include "engine/story/StoryNrbf.h"
#include "flow/save/DataManager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"

namespace Quillmark::App {

namespace {

constexpr uint32_t s_maxLines = 4;

}  // namespace

// For "/home/u/data/" the trailing slash is dropped first, as the parent would otherwise be the
// data folder itself. The parent is then "/home/u", the file "/home/u/Temp/quicktest.bytes", and
// its path relative to the parent "Temp/quicktest.bytes", which does not begin with ".." and
// passes.
std::filesystem::path QuickTestSavePath(const std::filesystem::path& dataFolder) {
  std::filesystem::path folder = std::filesystem::absolute(dataFolder).lexically_normal();
  if (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
  const std::filesystem::path parent = folder.has_relative_path() ? folder.parent_path() : folder;
  const std::filesystem::path file = (folder / ".." / "Temp" / "quicktest.bytes").lexically_normal();
  const std::filesystem::path inside = file.lexically_relative(parent);
  if (inside.empty() || *inside.begin() == "..")
    throw std::runtime_error("the test save \"" + file.string() + "\" would leave \"" + parent.string() + "\"");
  return file;
}

std::string TextForm(const IFictionObject& obj) {
  if (const auto* line = dynamic_cast<const Punchline*>(&obj)) return line->ToString();
  return std::string(obj.TypeName());
}

QuickTest::QuickTest(std::string file_, std::ostream& out, RunStatus& status)
    : file(std::move(file_)), m_out(out), m_status(status) {}

QuickTest::~QuickTest() = default;

void QuickTest::Awake() {
  try {
    m_story = std::make_unique<Story>(file, s_maxLines);
    StartTask(MoveNext());
  } catch (const std::exception& e) {
    // Recorded rather than thrown on: RunQuickTest throws it once the frame loop has ended.
    m_status.Fail("story \"" + file + "\" cannot be tried: " + e.what());
    Platform::Application::Current().Quit();
  }
}

Platform::Task QuickTest::MoveNext() {
  // While this is set, Answer drops everything but q, since the offered objects belong to the step
  // before.
  m_moving = true;
  MoveNextResult result;
  co_await m_story->MoveNext(result);
  m_moving = false;
  // A step without a result becomes an empty list, which Offer reports as nothing more to select.
  m_offered = result.result.value_or(std::vector<IFictionObject*>{});
  Offer();
}

void QuickTest::Offer() {
  m_out << '\n';
  if (m_offered.empty()) m_out << "(nothing more is offered)\n";
  for (size_t i = 0; i < m_offered.size(); ++i) m_out << i + 1 << ") " << TextForm(*m_offered[i]) << '\n';
  m_out << "number selects, s saves, l loads, q quits > " << std::flush;
}

void QuickTest::Update() {
  // One line a frame: input that never pauses still leaves the frame loop running.
  if (const auto line = m_input.Take())
    Answer(*line);
  else if (m_input.closed())
    Platform::Application::Current().Quit();
}

void QuickTest::Answer(const std::string& input) {
  if (input == "q") {
    Platform::Application::Current().Quit();
    return;
  }
  if (m_moving || !m_story) return;
  try {
    if (input == "s") {
      Save();
    } else if (input == "l") {
      Load();
    } else {
      const int number = std::atoi(input.c_str());
      // Comparing with the number's own text refuses what atoi lets through: "2x" and "02" both
      // parse as 2 but differ from "2".
      if (number < 1 || static_cast<size_t>(number) > m_offered.size() || std::to_string(number) != input) {
        m_out << "a number from 1 to " << m_offered.size() << ", s, l or q > " << std::flush;
        return;
      }
      m_story->Select(m_offered[static_cast<size_t>(number - 1)]);
      StartTask(MoveNext());
    }
  } catch (const std::exception& e) {
    // An error does not end the test: it is printed and the current offer is shown again.
    m_out << "\n! " << e.what() << '\n';
    Offer();
  }
}

void QuickTest::Save() {
  const auto path = QuickTestSavePath(Platform::DataFolders::PersistentPath());
  std::filesystem::create_directories(path.parent_path());
  DataManager::SaveBinaryData(path, StoryNrbf::FromStoryRecord(m_story->Save()));
  m_out << "saved to " << path.string() << '\n';
  Offer();
}

void QuickTest::Load() {
  const auto path = QuickTestSavePath(Platform::DataFolders::PersistentPath());
  const auto saved = DataManager::LoadBinaryData(path);
  if (!saved) throw std::runtime_error("there is no test save \"" + path.string() + "\" yet: save with s first");
  // The record is read and the new story built before the old one is replaced, so a failure in
  // either keeps the current story.
  m_story = std::make_unique<Story>(StoryNrbf::ToStoryRecord(*saved));
  m_out << "loaded " << path.string() << '\n';
  StartTask(MoveNext());
}

int RunQuickTest(const CommandLine& options, std::ostream& out) {
  // Declared before the application so that it outlives it: the component holds a reference to it.
  RunStatus status;
  Platform::ApplicationDef def;
  def.clock = std::make_unique<Platform::RealClock>();
  Platform::Application app(std::move(def));
  app.StartTask(QuitOnInterrupt());
  RegisterComponents();
  PrepareServices(options);
  static constexpr std::array<std::string_view, 1> s_bytes = {".bytes"};
  // Looked up before the scene is made, so that a wrong story name is reported together with the
  // resource root.
  if (!Platform::Resources::Locate(FileLoader::GetInfoPath(options.quickTestFile), "", s_bytes))
    throw std::runtime_error("story \"" + options.quickTestFile + "\" is not in the resource root \"" +
                             options.resources.string() + "\"");
  Platform::Scene& scene = Platform::SceneManager::CreateScene("QuickTest");
  Platform::SceneManager::SetActiveScene(scene);
  Platform::GameObject::Create("QuickTest", scene).AddComponent<QuickTest>(options.quickTestFile, out, status);
  app.Run();
  if (!status.error.empty()) {
    out << '\n';
    throw std::runtime_error(status.error);
  }
  out << '\n';
  return 0;
}

}  // namespace Quillmark::App
