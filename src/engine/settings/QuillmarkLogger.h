#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Quillmark {

// The engine logger: lines grouped by sender, coloured per group, written to the engine log
// only when verbose. Callable from the story loader's worker thread.
class QuillmarkLogger {
 public:
  static constexpr std::string_view None = "None";
  static constexpr std::string_view OK = "OK";
  static constexpr std::string_view Strong = "Strong";

  // Created on first use; verbose is off until told otherwise.
  static QuillmarkLogger& instance();
  static void Log(std::string_view group, std::string_view text, std::string_view logType);
  // Callers test this before building a costly line, so nothing is formatted when quiet.
  static bool IsVerbose() { return instance().verbose(); }

  bool verbose() const { return m_verbose; }
  void SetVerbose(bool value) { m_verbose = value; }

  // "<color=#RRGGBB>text</color>" with the level colour; "None" leaves the text as it is.
  static std::string WrapLevel(std::string_view text, std::string_view logType);

 private:
  QuillmarkLogger() = default;
  void Write(std::string_view group, std::string_view text, std::string_view logType);
  const std::string& ColorOf(std::string_view group);

  std::atomic<bool> m_verbose = false;
  std::mutex m_mutex;
  std::map<std::string, std::string, std::less<>> m_colors;
};

}  // namespace Quillmark
