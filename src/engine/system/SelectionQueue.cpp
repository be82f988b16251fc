/*
 * Matches the front of a queue of object indices against what a turn offers; only the front is
 * ever tried, so moves are taken strictly in order and an unmatched one holds back those behind
 * it.
 */
#include "engine/system/SelectionQueue.h"

#include <algorithm>

namespace Quillmark {

IFictionObject* SelectionQueue::TakeIfOffered(const IStory::ObjectList& storyObjects,
                                              const std::vector<IFictionObject*>& offered) {
  if (m_indices.empty()) return nullptr;
  const int32_t index = m_indices.front();
  if (index < 0 || static_cast<size_t>(index) >= storyObjects.size()) return nullptr;
  IFictionObject* obj = storyObjects[static_cast<size_t>(index)].get();
  if (std::find(offered.begin(), offered.end(), obj) == offered.end()) return nullptr;
  m_indices.pop_front();
  return obj;
}

}  // namespace Quillmark
