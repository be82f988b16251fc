#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmark {

// The people a story names itself, read from its "Files/{path}/{name}_cast" resource: per player a
// display name ("the keeper") and a default character name ("Maud"), per message skin the speaker
// it stands for; each per language index. A story file without that resource names nobody, and
// the interface texts answer instead.
class StoryCast {
 public:
  // The cast of the story file being loaded (on the loader's thread too); none when it has none or
  // the resource cannot be read (told in the log).
  static void LoadFor(const std::string& file);
  // Sets the cast from the resource's text, as LoadFor does (tests, tools).
  static void Set(std::string_view xml, const std::string& what);
  static void Clear();

  // In the current language; nothing when the story does not say.
  static std::optional<std::string> Speaker(std::string_view skin);
  static std::optional<std::string> PlayerName(int32_t player);
  static std::optional<std::string> CharacterName(int32_t player);
  // The character name of a player of another story file than the one being played (a menu shows a
  // saved game's people), read from that file's cast; the current cast is left as it is.
  static std::optional<std::string> CharacterNameOf(const std::string& file, int32_t player);

  // "Files/Demo/Night/Night_cast": the resource path of a story file's cast.
  static std::string ResourcePath(const std::string& file);
};

}  // namespace Quillmark
