#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// The index of every object id a story file ever shipped with. Saves, replays and online rooms
// name objects by index, so an edited story must keep the index of each id that still exists:
// new ids take new indices at the end and removed ids leave holes (filled with inert nodes) that
// are never given to another id, so an old save never lands on a different line.
// It also records the tag and counter names of the story, so that a decompiled story file gets
// its names back. Kept beside the source as "<source>.lock" under version control.
class IndexLock {
 public:
  // The lock path of a source: "story.yaml" -> "story.yaml.lock".
  static std::string PathFor(const std::string& sourcePath);
  // nullopt when the file does not exist; a malformed lock is reported and also gives nullopt.
  static std::optional<IndexLock> Read(const std::string& path, Diagnostics& diagnostics);
  // Writes to a temporary file and renames it into place.
  void Write(const std::string& path, const std::string& storyFile) const;
  std::string ToText(const std::string& storyFile) const;

  // Gives every object of the source its index (SourceObject::index) and updates the lock.
  // Returns the number of object slots of the story file (holes included).
  int Assign(StorySource& source);

  // Index -> id; an empty id is a hole.
  const std::vector<std::string>& ids() const { return m_ids; }
  // Index -> the id a hole had before its object was removed (a tombstone); empty for live
  // indices and for holes of locks written before tombstones were kept.
  const std::vector<std::string>& removed() const { return m_removed; }
  // The id at an index, live or removed; empty when unknown.
  std::string IdAt(int index) const;
  bool IsRemoved(int index) const;
  const std::vector<std::string>& names() const { return m_names; }
  // The language names in index order, so that a decompiled story gets them back.
  const std::vector<std::string>& languages() const { return m_languages; }
  // The story file the lock belongs to, as written in it; empty for a lock not yet written.
  const std::string& file() const { return m_file; }
  void SetNames(std::vector<std::string> names) { m_names = std::move(names); }
  void SetIds(std::vector<std::string> ids) {
    m_ids = std::move(ids);
    m_removed.assign(m_ids.size(), {});
  }

 private:
  std::vector<std::string> m_ids;
  std::vector<std::string> m_removed;
  std::vector<std::string> m_names;
  std::vector<std::string> m_languages;
  std::string m_file;
};

// Every tag and counter name a source uses, sorted, for the lock's name table.
std::vector<std::string> CollectNames(const StorySource& source);

}  // namespace Quillmark::StoryTool
