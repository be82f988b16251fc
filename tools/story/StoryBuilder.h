#pragma once

#include <memory>
#include <optional>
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
  std::unique_ptr<IFictionObject> BuildObject(size_t position, const std::string& language) const;
  std::shared_ptr<Effects::Effect> BuildEffect(const SourceEffect& effect, const std::string& language) const;
  int32_t IndexOf(const std::string& id) const;

  const StorySource& m_source;
  int m_slotCount;
  std::unordered_map<std::string, int32_t> m_indices;
  // Each object's children by index, looked up once for every language; none when a child does not
  // exist, which Build then reports.
  std::vector<std::optional<std::vector<int32_t>>> m_children;
};

}  // namespace Quillmark::StoryTool
