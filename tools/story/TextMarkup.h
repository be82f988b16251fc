#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quillmark::StoryTool {

struct Placeholder {
  std::string kind;                 // "counter", "coded", "name", or "#<hash>" for a raw kind
  std::vector<std::string> params;  // what follows the kind, split at ":"
  // A counter's plural forms, after "|": "=N text" for the value N, then one text per plural
  // category of the language (one, other); "#" in a form shows the value.
  std::vector<std::string> forms;
};

// A source text turned into what a story file stores.
struct CompiledText {
  std::string text;
  bool dynamic = false;                   // holds placeholders the engine resolves on reading
  std::vector<Placeholder> placeholders;  // in text order
};

// What a story file stores of a source text.
struct StoredText {
  std::string text;
  bool dynamic = false;
};

// Authors write placeholders readably: "{counter:gold}", "{coded:sun}", "{name:1}"; "{{" and "}}"
// are literal braces. The engine's form is "<K param>" with K the decimal name hash of the kind.
class TextMarkup {
 public:
  // Throws std::invalid_argument naming the fault and its character offset in the text. The
  // language (a name of the story's `languages`) decides which values a plural form serves.
  static CompiledText Compile(const std::string& source, const std::string& language = "");
  // The stored form alone, as Compile gives it, for writing story files.
  static StoredText Store(const std::string& source, const std::string& language);
  // Throws as Compile does; builds nothing.
  static void Check(const std::string& source);
  // The placeholders of a text as views of it, kind and parameters without the braces and forms
  // ("counter:gold"), in an order of their own: two texts give equal lists exactly when they give
  // equal PlaceholderSets. Throws as Compile does.
  static std::vector<std::string_view> PlaceholderViews(const std::string& source);
  // The readable form of a stored text; `dynamic` tells whether its "<...>" are placeholders.
  static std::string Decompile(const std::string& stored, bool dynamic);
  static bool IsKnownKind(const std::string& kind);
  // The placeholders of a text as written ("{counter:gold}"), sorted: translations may move them,
  // not change them. Throws as Compile does.
  static std::vector<std::string> PlaceholderSet(const std::string& source);
  // A placeholder set for a message: "{counter:gold} {name:1}", or "none".
  static std::string JoinPlaceholders(const std::vector<std::string>& placeholders);
};

}  // namespace Quillmark::StoryTool
