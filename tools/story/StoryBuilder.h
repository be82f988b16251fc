#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/story/IStory.h"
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

 private:
  std::unique_ptr<IFictionObject> BuildObject(const SourceObject& object, const std::string& language) const;
  std::shared_ptr<Effects::Effect> BuildEffect(const SourceEffect& effect, const std::string& language) const;
  int32_t IndexOf(const std::string& id) const;

  const StorySource& m_source;
  int m_slotCount;
  std::unordered_map<std::string, int32_t> m_indices;
};

}  // namespace Quillmark::StoryTool
