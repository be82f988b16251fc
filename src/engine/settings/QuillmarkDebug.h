#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/ProcessService.h"

namespace Quillmark {

class Story;

// Stories listed for inspection during development, on the scene object "Debug" made on first use.
// The game itself lists none. The list does not keep a story alive: one freed meanwhile drops out.
class QuillmarkDebug : public Platform::ProcessService<QuillmarkDebug> {
 public:
  static constexpr std::string_view s_objectName = "Debug";

  // A story already listed is not listed twice.
  void AddStory(const std::shared_ptr<Story>& story);
  void RemoveStory(const Story* story);
  // The listed stories that still live, in the order they were added.
  std::vector<std::shared_ptr<Story>> stories();

 private:
  std::vector<std::weak_ptr<Story>> m_stories;
};

}  // namespace Quillmark
