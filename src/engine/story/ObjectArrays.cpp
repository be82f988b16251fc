/*
 * Packs four arrays into one heap block and manages its lifetime. The counts fix where each array
 * starts, so they are set before the block is allocated and cleared only after its effects are
 * destroyed. Copies get their own block but share the effects; moves hand the block over and leave
 * the source empty.
 */
#include "engine/story/ObjectArrays.h"

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/effects/Effect.h"

namespace Quillmark {

namespace {

// Runs in the constructors' initializer lists, so an oversized array throws before any block
// exists.
uint32_t CountOf(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max())
    throw std::length_error("a story object's array of " + std::to_string(size) + " entries is too long");
  return static_cast<uint32_t>(size);
}

}  // namespace

ObjectArrays::ObjectArrays(std::span<const int32_t> children, std::span<const Tag> tags,
                           std::span<const Counter> counters, std::span<const EffectPtr> effects)
    : m_children(CountOf(children.size())),
      m_tags(CountOf(tags.size())),
      m_counters(CountOf(counters.size())),
      m_effects(CountOf(effects.size())) {
  // Without entries m_block stays null and the views are empty.
  if (Bytes() == 0) return;
  // With 16-byte shared pointers, one effect, two counters, no tags and three children put the
  // counters at 16, the children at 40, and need 52 bytes.
  m_block = static_cast<std::byte*>(::operator new(Bytes()));
  std::uninitialized_copy(children.begin(), children.end(), Slot<int32_t>(ChildrenOffset()));
  std::uninitialized_copy(tags.begin(), tags.end(), Slot<Tag>(TagsOffset()));
  std::uninitialized_copy(counters.begin(), counters.end(), Slot<Counter>(CountersOffset()));
  // Copying a shared_ptr cannot throw, so nothing is left half made.
  std::uninitialized_copy(effects.begin(), effects.end(), Slot<EffectPtr>(0));
}

ObjectArrays::ObjectArrays(size_t children, size_t tags, size_t counters, size_t effects)
    : m_children(CountOf(children)), m_tags(CountOf(tags)), m_counters(CountOf(counters)), m_effects(CountOf(effects)) {
  if (Bytes() == 0) return;
  m_block = static_cast<std::byte*>(::operator new(Bytes()));
  // The elements must exist before the writable views assign to them. A counter made here has the
  // symbol '=' from its member default.
  std::uninitialized_value_construct_n(Slot<int32_t>(ChildrenOffset()), m_children);
  std::uninitialized_value_construct_n(Slot<Tag>(TagsOffset()), m_tags);
  std::uninitialized_value_construct_n(Slot<Counter>(CountersOffset()), m_counters);
  std::uninitialized_value_construct_n(Slot<EffectPtr>(0), m_effects);
}

ObjectArrays::ObjectArrays(const ObjectArrays& other)
    : ObjectArrays(other.children(), other.tags(), other.counters(), other.effects()) {}

ObjectArrays::ObjectArrays(ObjectArrays&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)),
      m_children(std::exchange(other.m_children, 0)),
      m_tags(std::exchange(other.m_tags, 0)),
      m_counters(std::exchange(other.m_counters, 0)),
      m_effects(std::exchange(other.m_effects, 0)) {}

ObjectArrays& ObjectArrays::operator=(const ObjectArrays& other) {
  // The copy is complete before the old block is released, so a failed allocation leaves this
  // object unchanged.
  if (this != &other) *this = ObjectArrays(other);
  return *this;
}

ObjectArrays& ObjectArrays::operator=(ObjectArrays&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_block = std::exchange(other.m_block, nullptr);
  m_children = std::exchange(other.m_children, 0);
  m_tags = std::exchange(other.m_tags, 0);
  m_counters = std::exchange(other.m_counters, 0);
  m_effects = std::exchange(other.m_effects, 0);
  return *this;
}

ObjectArrays::~ObjectArrays() { Release(); }

void ObjectArrays::Release() noexcept {
  if (!m_block) return;
  // Destroying the shared pointers gives up their references; freeing the raw block alone would
  // leak the effects.
  std::destroy_n(Slot<EffectPtr>(0), m_effects);
  ::operator delete(m_block);
  m_block = nullptr;
  m_children = m_tags = m_counters = m_effects = 0;
}

}  // namespace Quillmark
