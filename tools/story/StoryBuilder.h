#pragma once

#include <memory>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/story/FictionObject.h"
#include "engine/story/IStory.h"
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
  // The objects for each language, in the order given, from one walk over the source. An effect
  // that shows no text is the same in every language: one effect object is shared by the lists.
  std::vector<IStory::ObjectList> Build(const std::vector<std::string>& languages) const;

 private:
  // The source object at `position` for each language, into each list at its index.
  void BuildObject(size_t position, const std::vector<std::string>& languages,
                   std::vector<IStory::ObjectList>& lists) const;
  std::unique_ptr<FictionObject> NewObject(const SourceObject& source, const std::string& language) const;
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
