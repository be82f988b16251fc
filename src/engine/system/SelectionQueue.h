#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "engine/story/IStory.h"

namespace Quillmark {

class IFictionObject;

// Object indices to select automatically at the next player turns: moves replayed from a save
// or a replay file, and the partner's moves arriving from the server.
class SelectionQueue {
 public:
  void Append(std::span<const int32_t> indices) { m_indices.insert(m_indices.end(), indices.begin(), indices.end()); }
  bool empty() const { return m_indices.empty(); }
  size_t size() const { return m_indices.size(); }
  // The first queued index; the queue must not be empty.
  int32_t front() const { return m_indices.front(); }
  void Clear() { m_indices.clear(); }

  // The object at the first queued index when that index names an object of the story that is
  // among the offered ones; the index is then removed. Otherwise null, and the queue is left as
  // it is (the move may match a later turn).
  IFictionObject* TakeIfOffered(const IStory::ObjectList& storyObjects, const std::vector<IFictionObject*>& offered);

 private:
  std::deque<int32_t> m_indices;
};

}  // namespace Quillmark
