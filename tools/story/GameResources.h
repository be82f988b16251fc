#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quillmark::StoryTool {

// The names a story may use that the game has under a resource root: each kind read from where the
// game looks for it (the folders of the shipped engine settings, the templates, the coded words).
class GameResources {
 public:
  enum class Kind { Background, Character, Picture, Music, Sound, Cutscene, MapPlace, Skin, CodedWord };

  // Reads what the root holds; a kind whose folder or file is missing has no names.
  static GameResources Read(const std::filesystem::path& root);
  // The root to check against when none is given: walking up from `start` (the first source's
  // folder), the first folder's "resources", or its "build/resources" (the project's own build).
  static std::optional<std::filesystem::path> Find(const std::filesystem::path& start);

  // The kind of name an effect's field holds ("ChangeBackground", "background"), if it is one.
  static std::optional<Kind> KindOf(const std::string& effect, const std::string& field);
  static const char* Describe(Kind kind);  // "background", "map place", ...
  // Where the game looks for a kind under the root ("Backgrounds/", "CodedWords.xml"), for messages.
  static const char* Where(Kind kind);

  bool Has(Kind kind, const std::string& name) const;
  std::vector<std::string> Names(Kind kind) const;
  const std::filesystem::path& root() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::map<Kind, std::set<std::string>> m_names;
};

}  // namespace Quillmark::StoryTool
