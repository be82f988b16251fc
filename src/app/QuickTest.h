#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LineReader.h"
#include "app/RunStatus.h"
#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace Quillmark {
class IFictionObject;
class Story;
}  // namespace Quillmark

namespace Quillmark::App {

// The developer test screen in the terminal: a story made from `file` (four lines at most,
// shuffled), its offered objects' text forms as numbered lines; a number selects that object and
// moves next; s saves the story to QuickTestSavePath(), l loads it back and moves next; q quits.
class QuickTest : public Platform::Component {
 public:
  QuickTest(std::string file_, std::ostream& out, RunStatus& status);
  ~QuickTest() override;

  std::string file;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Platform::Task MoveNext();
  void Answer(const std::string& input);
  void Save();
  void Load();
  void Offer();

  std::ostream& m_out;
  RunStatus& m_status;
  LineReader m_input;
  std::unique_ptr<Story> m_story;
  std::vector<IFictionObject*> m_offered;
  bool m_moving = false;
};

// The save of the test screen: "../Temp/quicktest.bytes" from the data folder, which lands in the
// data folder's parent. Throws std::runtime_error when the result would leave that parent.
std::filesystem::path QuickTestSavePath(const std::filesystem::path& dataFolder);

// The text form of a story object: a line's button text, else its class name.
std::string TextForm(const IFictionObject& obj);

// Runs the test screen on the story file of the options until q, Ctrl-C or the end of the input.
int RunQuickTest(const CommandLine& options, std::ostream& out);

}  // namespace Quillmark::App
