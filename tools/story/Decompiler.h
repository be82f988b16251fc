#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/story/IStory.h"
#include "tools/story/IndexLock.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// Turns a story file's objects (one array per language, all of the same story file) back into a
// source. Ids and names come from the file's index lock when there is one; otherwise objects are
// named "o<index>" and names are written as "#<hash>", which compile to the same bytes.
class Decompiler {
 public:
  struct Input {
    std::string file;
    int players = 1;
    std::vector<std::string> languages;
    // objectsByLanguage[i] holds the objects of languages[i].
    std::vector<const IStory::ObjectList*> objectsByLanguage;
    const IndexLock* lock = nullptr;
  };

  static StorySource Decompile(const Input& input);
};

}  // namespace Quillmark::StoryTool
