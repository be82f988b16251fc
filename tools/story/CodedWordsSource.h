#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/story/Diagnostics.h"

namespace Quillmark::StoryTool {

// The coded-words dictionary as authors write it (YAML): the language names in index order and,
// per word, its key and its successive translations in each language.
struct CodedWordsSource {
  struct Word {
    std::string key;
    std::map<std::string, std::vector<std::string>> translations;  // by language name
    SourceLocation where;
  };
  std::vector<std::string> languages;
  std::vector<Word> words;

  static std::optional<CodedWordsSource> Read(const std::string& path, Diagnostics& diagnostics);
  // The "CodedWords" resource: /CodedWordsContainer/words/<word>/{key, values/<language>/<translation>}.
  std::string ToXml() const;
  // Key -> number of translations (the game counts those of the first language).
  std::map<std::string, int> Keys() const;
};

}  // namespace Quillmark::StoryTool
