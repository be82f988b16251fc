#include "tools/story/IdIndex.h"

#include <functional>

namespace Quillmark::StoryTool {
namespace {

// At most half the slots are used, so that a look-up finds its id or a free slot within a few.
size_t SlotsFor(size_t ids) {
  size_t slots = 16;
  while (slots < ids * 2) slots *= 2;
  return slots;
}

}  // namespace

IdIndex::IdIndex(size_t expected) : m_slots(SlotsFor(expected)) {}

size_t IdIndex::SlotOf(std::string_view id) const {
  const size_t mask = m_slots.size() - 1;
  size_t at = std::hash<std::string_view>()(id) & mask;
  while (m_slots[at].used && m_slots[at].id != id) at = (at + 1) & mask;
  return at;
}

void IdIndex::Grow() {
  std::vector<Slot> old(m_slots.size() * 2);
  old.swap(m_slots);
  for (const Slot& slot : old) {
    if (slot.used) m_slots[SlotOf(slot.id)] = slot;
  }
}

std::pair<int32_t, bool> IdIndex::Insert(std::string_view id, int32_t number) {
  if ((m_size + 1) * 2 > m_slots.size()) Grow();
  Slot& slot = m_slots[SlotOf(id)];
  if (slot.used) return {slot.number, false};
  slot = {id, number, true};
  ++m_size;
  return {number, true};
}

const int32_t* IdIndex::Find(std::string_view id) const {
  const Slot& slot = m_slots[SlotOf(id)];
  return slot.used ? &slot.number : nullptr;
}

}  // namespace Quillmark::StoryTool
