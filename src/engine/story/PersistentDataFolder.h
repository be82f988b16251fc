#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/story/PersistentData.h"

namespace Quillmark {

// One game's folder of per-story-file persistent data: the temporary folder followed by the
// story's GUID, one file "<file name>.bytes" per story file met, each holding the persistent
// data of that file's objects in index order. What this folder wrote or kept is also held in
// memory, so reading it back costs no file access. Main thread, or the story loader's worker
// while the main thread waits.
class PersistentDataFolder {
 public:
  using Container = std::vector<PersistentData>;

  // The folder that game folders go into: the temporary folder of the application (deleted when
  // it quits), unless set otherwise (tests and tools point it at a folder of their own);
  // nullopt goes back to the temporary folder.
  static void SetRoot(std::optional<std::filesystem::path> root);
  static std::filesystem::path Root();

  PersistentDataFolder() = default;
  // The place is fixed here, on the main thread; the folder is made when first written.
  explicit PersistentDataFolder(std::string guid) : m_guid(std::move(guid)), m_path(Root() / m_guid) {}

  const std::filesystem::path& path() const { return m_path; }
  // True once something was written or kept, or the folder is on disk.
  bool Exists() const;
  void Create() const;

  // Creates the folder when missing; replaces the file whole. Throws, naming the file, when it
  // cannot be written.
  void Write(const std::string& name, const Container& container) const;
  // Holds a newer state of a file in memory only: reads see it, the file is left as it is.
  void Keep(const std::string& name, Container container);
  // Nothing when there is no such file. Throws, naming the file, when it is damaged.
  std::optional<Container> Read(const std::string& name) const;
  // Every file of the folder with its contents, by name.
  std::vector<std::pair<std::string, Container>> ReadAll() const;

  // A name may be stored only as a plain file name of this folder (names come from save files).
  static bool IsPlainFileName(const std::string& name);

 private:
  std::string m_guid;
  std::filesystem::path m_path;
  // Newest contents by file name, of every file written or kept here.
  mutable std::map<std::string, Container> m_known;
};

}  // namespace Quillmark
