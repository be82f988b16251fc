#pragma once

#include <filesystem>

namespace Platform {

// The application's writable folders. The persistent folder holds saves and settings; the temporary
// folder beneath it, "Tmp/<process id>", holds this run's scratch files and is deleted at exit. Each
// run has its own, so two programs sharing a data folder never delete each other's files. Main
// thread only.
class DataFolders {
 public:
  // Overrides the persistent folder (the --data-dir option). An empty path restores the default.
  static void SetPersistentPath(std::filesystem::path path);
  // $XDG_DATA_HOME/quillmark, else $HOME/.local/share/quillmark, else ./quillmark-data, unless set.
  // Not created here: writers create what they need.
  static std::filesystem::path PersistentPath();
  // <persistent>/Tmp/<process id>, created when missing. Throws std::filesystem::filesystem_error when
  // it cannot be.
  static std::filesystem::path TemporaryPath();
  // Removes this run's temporary folder and everything in it, the folders of runs that no longer run,
  // and Tmp when it is left empty; false (and a warning in the log) when this run's cannot be removed.
  static bool DeleteTemporaryFolder();
  // The default without any override, from the given environment values (null when unset).
  static std::filesystem::path DefaultPersistentPath(const char* xdgDataHome, const char* home);
};

// Deletes the temporary folder when it goes out of scope: main() keeps one for the whole run.
class TemporaryFolderCleanup {
 public:
  TemporaryFolderCleanup() = default;
  ~TemporaryFolderCleanup() { DataFolders::DeleteTemporaryFolder(); }
  TemporaryFolderCleanup(const TemporaryFolderCleanup&) = delete;
  TemporaryFolderCleanup& operator=(const TemporaryFolderCleanup&) = delete;
};

}  // namespace Platform
