/*
 * Holds stories by weak reference and purges the expired ones whenever the list is read, which
 * adding also does through its duplicate check.
 */
#include "engine/settings/QuillmarkDebug.h"

namespace Quillmark {

void QuillmarkDebug::AddStory(const std::shared_ptr<Story>& story) {
  if (!story) return;
  for (const auto& listed : stories())
    if (listed == story) return;
  m_stories.push_back(story);
}

void QuillmarkDebug::RemoveStory(const Story* story) {
  // Dead entries go along with the named one, so a null story clears only the dead.
  std::erase_if(m_stories, [story](const std::weak_ptr<Story>& listed) {
    const auto alive = listed.lock();
    return !alive || alive.get() == story;
  });
}

std::vector<std::shared_ptr<Story>> QuillmarkDebug::stories() {
  std::erase_if(m_stories, [](const std::weak_ptr<Story>& listed) { return listed.expired(); });
  std::vector<std::shared_ptr<Story>> alive;
  for (const auto& listed : m_stories) alive.push_back(listed.lock());
  return alive;
}

}  // namespace Quillmark
