#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/story/PersistentData.h"

namespace Quillmark {

// One game's folder of per-story-file persistent data: the temporary folder followed by the
// story's GUID, one file "<file name>.bytes" per story file met, each holding the persistent
// data of that file's objects in index order. Main thread, or the story loader's worker while
// the main thread waits.
class PersistentDataFolder {
 public:
  using Container = std::vector<PersistentData>;

  // The temporary folder that game folders go into. Tests point it at their own folder.
  static void SetRoot(std::filesystem::path root);
  static std::filesystem::path Root();

  PersistentDataFolder() = default;
  explicit PersistentDataFolder(std::string guid) : m_guid(std::move(guid)) {}

  std::filesystem::path path() const;
  bool Exists() const;
  void Create() const;

  // Creates the folder when missing; replaces the file whole (written aside, then renamed).
  void Write(const std::string& name, const Container& container) const;
  // Nothing when the file does not exist. Throws, naming the file, when it is damaged.
  std::optional<Container> Read(const std::string& name) const;
  // Every file of the folder with its contents, by name; nothing when the folder is missing.
  std::vector<std::pair<std::string, Container>> ReadAll() const;

  // A name may be stored only as a plain file name of this folder (names come from save files).
  static bool IsPlainFileName(const std::string& name);

 private:
  std::string m_guid;
};

}  // namespace Quillmark
