/*
 * Formats log lines and sends each one to the active capture's list, the opened file or stderr, in
 * that order of preference. The level helpers all go through Log::Write, which picks the
 * destination while holding g_mutex. That mutex also guards the captured list, the capture pointer
 * and the file stream, so lines from several threads do not mix. Captures nest through m_previous
 * but share one list.
 */
#include "platform/Log.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace Platform {

namespace {

std::mutex g_mutex;
std::vector<LogEntry> g_captured;
LogCapture* g_capture = nullptr;
std::unique_ptr<std::ofstream> g_file;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

}  // namespace

// The new stream is opened before the lock is taken and installed only on success, so a failed
// call leaves the current destination, even an earlier file, in place.
bool Log::WriteToFile(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  auto stream = std::make_unique<std::ofstream>(file, std::ios::app);
  if (!*stream) return false;
  std::lock_guard lock(g_mutex);
  g_file = std::move(stream);
  return true;
}

void Log::Info(std::string_view text, std::string_view context) { Write(LogLevel::Info, text, context); }
void Log::Warning(std::string_view text, std::string_view context) { Write(LogLevel::Warning, text, context); }
void Log::Error(std::string_view text, std::string_view context) { Write(LogLevel::Error, text, context); }

void Log::Write(LogLevel level, std::string_view text, std::string_view context) {
  std::lock_guard lock(g_mutex);
  if (g_capture) {
    g_captured.push_back({level, std::string(text), std::string(context)});
    return;
  }
  std::ostream& out = g_file ? static_cast<std::ostream&>(*g_file) : std::cerr;
  out << '[' << LevelName(level) << "] ";
  if (!context.empty()) out << '(' << context << ") ";
  out << text << '\n';
  // Flushed per line so that the file is current even if the program dies; std::cerr needs no
  // flush.
  if (g_file) out.flush();
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_mutex);
  // Each capture restores the one it found, so captures must end in reverse order of creation.
  m_previous = g_capture;
  g_capture = this;
  // Only the outermost capture empties the list: an inner one also sees the lines gathered before
  // it, and its own lines stay for the outer one.
  if (!m_previous) g_captured.clear();
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_mutex);
  g_capture = m_previous;
  if (!m_previous) g_captured.clear();
}

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(g_mutex);
  return g_captured;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
  std::lock_guard lock(g_mutex);
  for (const auto& e : g_captured)
    if (e.level == level && e.text.find(text) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(g_mutex);
  for (const auto& e : g_captured)
    if (e.text.find(text) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(g_mutex);
  g_captured.clear();
}

}  // namespace Platform
