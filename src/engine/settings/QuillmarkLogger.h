#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/ProcessService.h"

namespace Quillmark {

// The engine logger: lines grouped by sender, each group in a colour of its own, written to the
// engine log only when verbose. A process-wide component on the scene object "QuillmarkLogger",
// made on first use while an application runs; without one (tools, benchmarks) nothing is logged.
// Log may be called from the story loader's worker thread once the logger exists.
class QuillmarkLogger : public Platform::ProcessService<QuillmarkLogger> {
 public:
  static constexpr std::string_view s_objectName = "QuillmarkLogger";
  static constexpr std::string_view None = "None";
  static constexpr std::string_view OK = "OK";
  static constexpr std::string_view Strong = "Strong";

  static void Log(std::string_view group, std::string_view text, std::string_view logType);
  // The sender's object is the line's context in the engine log.
  static void Log(const Platform::Component& sender, std::string_view group, std::string_view text,
                  std::string_view logType);
  // Callers test this before building a costly line, so nothing is formatted when quiet.
  static bool IsVerbose();

  bool verbose() const { return m_verbose; }
  // Verbosity is the engine setting "Verbose": read when the logger is made if the settings are
  // loaded already, else set by the settings when they load. Off until then.
  void SetVerbose(bool value) { m_verbose = value; }

  // "<color=#RRGGBB>text</color>" in the level's colour; "None" leaves the text as it is.
  static std::string WrapLevel(std::string_view text, std::string_view logType);

 protected:
  void OnServiceAwake() override;

 private:
  static QuillmarkLogger* Find();
  void Write(std::string_view group, std::string_view text, std::string_view logType, std::string_view context);
  std::string ColorOf(std::string_view group);

  std::atomic<bool> m_verbose = false;
  std::mutex m_mutex;
  std::map<std::string, std::string, std::less<>> m_colors;
};

}  // namespace Quillmark
