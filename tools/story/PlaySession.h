#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Quillmark::StoryTool {

struct PlayOptions {
  std::vector<std::string> sources;
  std::filesystem::path resources;    // the game's resource root, copied for the session
  std::string game;                   // the game's program
  std::vector<std::string> gameArgs;  // `quillmark play` options, passed on as given
  std::optional<std::filesystem::path> dataDir;
  bool watch = false;
  // Start from a chosen state: the start objects run, then the game goes on at `from`, with these
  // tags active for every player and these counters set.
  std::optional<std::string> from;
  std::vector<std::string> tags;
  std::vector<std::pair<std::string, int32_t>> counters;
};

// `quillmark-story play`: compiles the sources into a copy of the resource root and runs the game
// on it; with watch, recompiles when a source changes and starts the game again, which resumes the
// save at the same object (the indices stand on the session's locks).
class PlaySession {
 public:
  PlaySession(PlayOptions options, std::ostream& err);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Returns the game's exit status, or 1 when the sources do not compile.
  int Run();
  // Compiles the sources into the session's root; false (the faults told) when they have errors.
  bool Build();

  const std::filesystem::path& root() const { return m_root; }

 private:
  int Spawn();
  std::optional<int> Finished(int pid, bool wait);
  std::vector<std::filesystem::file_time_type> SourceTimes() const;

  PlayOptions m_options;
  std::ostream& m_err;
  std::filesystem::path m_scratch;  // removed at the end, with the root
  std::filesystem::path m_root;
  std::filesystem::path m_data;
  std::filesystem::path m_locks;  // the session's index locks: the sources' folder is left alone
  std::string m_storyFile;
  bool m_started = false;
};

}  // namespace Quillmark::StoryTool
