#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/story/StoryRecord.h"
#include "tools/story/IndexLock.h"
#include "tools/story/StoryFiles.h"

namespace Quillmark::StoryTool {

// Whether a save file still resolves against the story files now built: the file it stands in, the
// object it stands on, the object it was selecting, every object the saved conversation shows, the
// objects already chosen in every file it met, the tags and counters it holds, and that the engine
// restores it and offers something. Saves name objects by index, so what an edit removed shows up
// as an index past the end, or an index holding the inert node of a removed object (named by its
// id when the locks are given).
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
  // Why an index of a file no longer resolves; empty when it does.
  std::string Gone(const std::string& file, int index) const;
  const IStory::ObjectList* Objects(const std::string& file) const;
  std::string SymbolName(int32_t hash) const;
  // Tags and counters the save holds that no story file under the root tests or sets any more.
  void CheckSymbols(const StoryRecord& record, Result& result) const;

  StoryFiles m_files;
  std::map<std::string, IndexLock> m_locks;
  mutable std::map<std::string, std::optional<IStory::ObjectList>> m_objects;
};

}  // namespace Quillmark::StoryTool
