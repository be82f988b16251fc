#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Quillmark {

// The interface messages the program shows by key ("Erase current game", a server's error text...):
// the system file "Data/Text/system" maps each key to a position in the current language's texts.
class HardCodedMessages {
 public:
  // The text of the key in the current language. An unknown key gives the first entry's text; when
  // a key is listed twice the later entry wins.
  static std::string GetMessage(std::string_view type);
  // The text of a key the system file lists, in the current language; nothing for an unlisted key,
  // for callers that have a better fallback than the first entry.
  static std::optional<std::string> FindMessage(std::string_view type);
  // Forgets the loaded system file (tests).
  static void Unload();
};

}  // namespace Quillmark
