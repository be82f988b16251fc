#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/story/IndexLock.h"
#include "tools/story/StoryFiles.h"

namespace Quillmark::StoryTool {

// Whether a save file still resolves against the story files now built: the file it stands in, the
// object it stands on, the object it was selecting, the used flags of every file it met, and that
// the engine restores it and offers something. Saves name objects by index, so what an edit
// removed shows up as an index past the end or an index the lock marks as removed.
class SaveChecker {
 public:
  struct Result {
    bool resolves = true;
    std::vector<std::string> lines;    // the report, one finding per line
    std::vector<std::string> offered;  // what the restored story offers next, by id when known
  };

  // locks: story file path -> its index lock (ids of indices, holes for removed objects).
  SaveChecker(StoryFiles files, std::map<std::string, IndexLock> locks);

  // Throws (naming the file) when the save itself cannot be read.
  Result Check(const std::filesystem::path& save) const;

  // The locks of every "*.lock" under a folder, by the story file each names.
  static std::map<std::string, IndexLock> LocksUnder(const std::filesystem::path& folder);

 private:
  std::string Describe(const std::string& file, int index) const;
  bool Removed(const std::string& file, int index) const;

  StoryFiles m_files;
  std::map<std::string, IndexLock> m_locks;
};

}  // namespace Quillmark::StoryTool
