#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/story/IStory.h"
#include "engine/story/Punchline.h"
#include "tools/story/IdIndex.h"
#include "tools/story/SourceModel.h"

namespace Quillmark::StoryTool {

// Turns a checked source into the engine's objects for one language, the exact objects the
// story-file writer encodes. Every object must have its index (IndexLock::Assign); indices no
// object holds become inert nodes. Throws std::invalid_argument on faults the linter reports
// as errors (a child that does not exist), so only linted sources should be built.
class StoryBuilder {
 public:
  StoryBuilder(const StorySource& source, int slotCount);

  IStory::ObjectList Build(const std::string& language) const;
  // Turns the objects Build gave (for any language) into the objects of this language, exactly as
  // Build would give them: only the texts of lines and the effects that show a text differ
  // between languages, so only those are made again.
  void Translate(IStory::ObjectList& objects, const std::string& language) const;

 private:
  std::unique_ptr<IFictionObject> BuildObject(size_t position, const std::string& language) const;
  static void SetTexts(Punchline& line, const SourceObject& source, const std::string& language);
  std::shared_ptr<Effects::Effect> BuildEffect(const SourceEffect& effect, const std::string& language) const;
  int32_t IndexOf(const std::string& id) const;

  const StorySource& m_source;
  int m_slotCount;
  // By id, the source's own strings.
  IdIndex m_indices;
  // Every object's children by index, one object after another, looked up once for every language;
  // where each object's start, or -1 when a child does not exist, which Build then reports.
  std::vector<int32_t> m_children;
  std::vector<std::ptrdiff_t> m_childrenAt;
};

}  // namespace Quillmark::StoryTool
