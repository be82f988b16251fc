#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/presentation/QueueObject.h"
#include "flow/queue/PresentationTargets.h"

namespace Quillmark::App {

// The transcript of a run: one tab-separated line per executed presentation event (its name, then
// its parameters), a line "Button<TAB>i<TAB>text" per button shown after "ShowButtons", and a final
// "DeadEnd<TAB>true|false" when the story ends. Each line is flushed as it is written, so a killed
// run leaves a valid prefix. Tabs and line breaks inside a text are written as \t and \n.
class Transcript {
 public:
  // Throws std::runtime_error naming the file when it cannot be created.
  explicit Transcript(const std::filesystem::path& file);

  void WriteEvent(const QueueObject& evt);
  void WriteButtons(const std::vector<IChoiceButtons::ShownLine>& lines);
  void WriteDeadEnd(bool ending);

  // The line WriteEvent writes, without its line break.
  static std::string EventLine(const QueueObject& evt);

 private:
  void WriteLine(const std::string& line);

  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> m_file;
};

}  // namespace Quillmark::App
