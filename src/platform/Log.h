#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
  std::string context;  // name of the scene object the line is about, empty when none
};

// The engine's log. Lines go to stderr, or to the file given to WriteToFile, unless a capture is
// installed; callable from any thread.
class Log {
 public:
  // Appends the lines to a file from now on (a terminal game keeps its screen for the story); false,
  // and stderr kept, when the file cannot be opened.
  static bool WriteToFile(const std::filesystem::path& file);
  static void Info(std::string_view text, std::string_view context = {});
  static void Warning(std::string_view text, std::string_view context = {});
  static void Error(std::string_view text, std::string_view context = {});
  static void Write(LogLevel level, std::string_view text, std::string_view context = {});
};

// Collects every log line written while it lives instead of printing it (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  // True when some line of the given level contains the text.
  bool Contains(std::string_view text, LogLevel level) const;
  bool Contains(std::string_view text) const;
  void Clear();

 private:
  LogCapture* m_previous;
};

}  // namespace Platform
