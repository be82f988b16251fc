/*
 * Sweeps a folder for temporary files, reads the writer's process id out of each name and deletes
 * those whose process has ended. If the system has given that id to a new process, the file stays
 * until a later sweep.
 */
#include "flow/save/CrashLeftovers.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace Quillmark::CrashLeftovers {

namespace {

/// The writer's process id of a temporary file's name, or nothing for any other name.
std::optional<pid_t> WriterOf(std::string_view name) {
  if (!name.starts_with('.')) {
    return std::nullopt;
  }
  const auto tmp = name.rfind(".tmp");
  const auto dash = name.rfind('-');
  if (tmp == std::string_view::npos || tmp == 0 || dash == std::string_view::npos || dash < tmp + 5 ||
      dash + 1 == name.size()) {
    return std::nullopt;
  }
  // For ".save.tmp412-7", tmp is 5 and dash is 12, so the three characters from 9 on give 412.
  const std::string_view pidText = name.substr(tmp + 4, dash - tmp - 4);
  const std::string_view counter = name.substr(dash + 1);
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  // Zero and negative ids are refused because kill() takes them as process groups.
  if (ec != std::errc() || end != pidText.data() + pidText.size() || pid <= 0 ||
      counter.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return pid;
}

// Signal 0 only tests for existence; EPERM means the process exists but belongs to someone else.
bool IsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int RemoveFrom(const std::filesystem::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::optional<pid_t> writer = WriterOf(entry.path().filename().string());
    if (!writer || IsRunning(*writer) || !entry.is_regular_file(ec)) {
      continue;
    }
    if (std::filesystem::remove(entry.path(), ec)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace Quillmark::CrashLeftovers
