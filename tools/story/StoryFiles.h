#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/story/IStory.h"

namespace Quillmark::StoryTool {

enum class SerializationMode { Protobuf, NETBinary };
// "Protobuf" or "NETBinary", the values of the engine setting "Serialization Mode".
std::optional<SerializationMode> ParseSerializationMode(std::string_view text);

// The story files of one story file path under a resource root:
// Files/{path}/{name}_{language index}.bytes and Files/{path}/{name}_infos.bytes.
// Encoding and decoding are the engine's own codecs, so the tool writes exactly what the game reads.
class StoryFiles {
 public:
  StoryFiles(std::filesystem::path root, SerializationMode mode);

  // A story file path from a source or a command line must stay inside the resource root.
  static bool IsSafePath(const std::string& file);

  const std::filesystem::path& root() const { return m_root; }
  // Every story file path with a first language file under the root ("Demo/Night").
  std::vector<std::string> AllFiles() const;

  std::filesystem::path ObjectsPath(const std::string& file, int language) const;
  std::filesystem::path InfosPath(const std::string& file) const;

  // Written aside and renamed into place, so a failed build never leaves half a file.
  void WriteObjects(const std::string& file, int language, const IStory::ObjectList& objects) const;
  void WriteInfos(const std::string& file, int16_t players) const;

  // Throw FileMissingError or StoryFileError (naming the file) as the game's loader does.
  IStory::ObjectList ReadObjects(const std::string& file, int language) const;
  int16_t ReadPlayers(const std::string& file) const;
  // How many language files exist, counting from language 0.
  int CountLanguages(const std::string& file) const;

  // Bytes of an objects resource, for tools that compare builds.
  static std::string Encode(const IStory::ObjectList& objects, SerializationMode mode);

 private:
  std::filesystem::path m_root;
  SerializationMode m_mode;
};

}  // namespace Quillmark::StoryTool
