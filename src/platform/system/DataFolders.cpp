/*
 * Works out where the application keeps its data and manages the Tmp folder beneath it.
 * PersistentPath prefers the stored override and otherwise evaluates the environment anew on each
 * call, so the folder can move if either changes during a run.
 */
#include "platform/system/DataFolders.h"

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
  const auto path = PersistentPath() / kTemporaryFolder;
  std::filesystem::create_directories(path);
  return path;
}

bool DataFolders::DeleteTemporaryFolder() {
  std::error_code error;
  const auto path = PersistentPath() / kTemporaryFolder;
  // A folder that does not exist is no error for remove_all, so the result is then true.
  std::filesystem::remove_all(path, error);
  if (error) {
    Log::Warning("the temporary folder " + path.string() + " could not be deleted: " + error.message());
    return false;
  }
  return true;
}

}  // namespace Platform
