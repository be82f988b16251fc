#include "platform/system/DataFolders.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/Log.h"

namespace Platform {

namespace {

std::filesystem::path& Override() {
  static std::filesystem::path path;
  return path;
}

constexpr const char* kTemporaryFolder = "Tmp";

std::filesystem::path TemporaryRoot() { return DataFolders::PersistentPath() / kTemporaryFolder; }

std::string ProcessFolderName() { return std::to_string(::getpid()); }

// A folder under Tmp named after a process that no longer runs: left by a run that was killed.
bool IsLeftBehind(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc{} || end != name.data() + name.size() || pid <= 0) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void DataFolders::SetPersistentPath(std::filesystem::path path) { Override() = std::move(path); }

// Empty values count as unset. With xdgDataHome "data" and home "/home/user" the first is skipped
// as relative, giving /home/user/.local/share/quillmark.
std::filesystem::path DataFolders::DefaultPersistentPath(const char* xdgDataHome, const char* home) {
  // XDG: a relative $XDG_DATA_HOME is invalid and must be ignored.
  if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute())
    return std::filesystem::path(xdgDataHome) / "quillmark";
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "quillmark";
  return std::filesystem::current_path() / "quillmark-data";
}

std::filesystem::path DataFolders::PersistentPath() {
  if (!Override().empty()) return Override();
  return DefaultPersistentPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::filesystem::path DataFolders::TemporaryPath() {
  const auto path = TemporaryRoot() / ProcessFolderName();
  std::filesystem::create_directories(path);
  return path;
}

bool DataFolders::DeleteTemporaryFolder() {
  std::error_code error;
  const auto path = TemporaryRoot() / ProcessFolderName();
  std::filesystem::remove_all(path, error);
  if (error) {
    Log::Warning("the temporary folder " + path.string() + " could not be deleted: " + error.message());
    return false;
  }
  // Folders of runs that were killed go with the next clean exit; Tmp itself once nothing is left.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(TemporaryRoot(), ignored))
    if (IsLeftBehind(entry)) std::filesystem::remove_all(entry.path(), ignored);
  std::filesystem::remove(TemporaryRoot(), ignored);
  return true;
}

}  // namespace Platform
