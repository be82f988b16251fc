/*
 * Keeps the state the kinds of story objects have in common: its setters rebuild the packed
 * arrays, Initialize ties the effects to a story, and GetIdx and Select let that story find and
 * use up the object.
 */
#include "engine/story/FictionObject.h"

#include <algorithm>

#include "engine/effects/Effect.h"
#include "engine/story/IStory.h"

namespace Quillmark {

// Each of the four setters copies the other three arrays out of the old block before the
// assignment frees it. Views obtained earlier dangle afterwards, even those of arrays that did not
// change.
void FictionObject::SetChildren(const std::vector<int32_t>& children) {
  m_arrays = ObjectArrays(children, hashedTags(), counters(), effects());
}

void FictionObject::SetHashedTags(const std::vector<Tag>& tags) {
  m_arrays = ObjectArrays(children(), tags, counters(), effects());
}

void FictionObject::SetCounters(const std::vector<Counter>& counters) {
  m_arrays = ObjectArrays(children(), hashedTags(), counters, effects());
}

void FictionObject::SetEffects(const EffectList& effects) {
  m_arrays = ObjectArrays(children(), hashedTags(), counters(), effects);
}

void FictionObject::Initialize(IStory* story, int32_t language) {
  m_story = story;
  for (const auto& effect : effects())
    if (effect) effect->Initialize(story, this, language);
}

// Without onlyOnce an object is never marked here, so it can be offered again.
void FictionObject::Select() {
  if (m_onlyOnce) m_used = true;
}

bool FictionObject::IsTaged(int32_t tag) const {
  const auto tags = hashedTags();
  return std::any_of(tags.begin(), tags.end(), [tag](const Tag& t) { return t.hash == tag && !t.inverse; });
}

int32_t FictionObject::GetIdx() const {
  if (!m_story) return -1;
  const auto& objects = m_story->fictionObjects();
  // Constant time for the objects of the story's current file, which every turn asks about.
  if (m_index >= 0 && static_cast<size_t>(m_index) < objects.size() &&
      objects[static_cast<size_t>(m_index)].get() == this)
    return m_index;
  // Reached when m_index is stale, as after a file switch: another object holds that slot, and the
  // search ends in -1.
  const auto found =
      std::find_if(objects.begin(), objects.end(), [this](const auto& obj) { return obj.get() == this; });
  return found == objects.end() ? -1 : static_cast<int32_t>(found - objects.begin());
}

bool FictionObject::HasPriorityOver(const IFictionObject& other) const { return m_priority > other.priority(); }

}  // namespace Quillmark
