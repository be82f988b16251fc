#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/story/Counter.h"
#include "engine/story/Tag.h"

namespace Quillmark {

namespace Effects {
class Effect;
}

// The arrays of one story object (its effects, counter and tag conditions and children) in a
// single heap block, the counts beside the block's address. A turn reads an object's children and
// conditions together; one block instead of four keeps them on the same cache lines, and a story
// of many objects pays one allocation and 24 bytes per object instead of four allocations and 96
// bytes. An object with none of them holds no block.
class ObjectArrays final {
 public:
  using EffectPtr = std::shared_ptr<Effects::Effect>;

  ObjectArrays() = default;
  ObjectArrays(std::span<const int32_t> children, std::span<const Tag> tags, std::span<const Counter> counters,
               std::span<const EffectPtr> effects);
  // Arrays of the given sizes holding zeros and empty effects, to be filled in place (through the
  // writable views) before they are handed to their object: a file's decoding builds an object's
  // arrays with one allocation.
  ObjectArrays(size_t children, size_t tags, size_t counters, size_t effects);
  ObjectArrays(const ObjectArrays& other);
  ObjectArrays(ObjectArrays&& other) noexcept;
  ObjectArrays& operator=(const ObjectArrays& other);
  ObjectArrays& operator=(ObjectArrays&& other) noexcept;
  ~ObjectArrays();

  std::span<const int32_t> children() const { return {At<int32_t>(ChildrenOffset()), m_children}; }
  std::span<const Tag> tags() const { return {At<Tag>(TagsOffset()), m_tags}; }
  std::span<const Counter> counters() const { return {At<Counter>(CountersOffset()), m_counters}; }
  std::span<const EffectPtr> effects() const { return {At<EffectPtr>(0), m_effects}; }
  std::span<int32_t> children() { return {Slot<int32_t>(ChildrenOffset()), m_children}; }
  std::span<Tag> tags() { return {Slot<Tag>(TagsOffset()), m_tags}; }
  std::span<Counter> counters() { return {Slot<Counter>(CountersOffset()), m_counters}; }
  std::span<EffectPtr> effects() { return {Slot<EffectPtr>(0), m_effects}; }

 private:
  // Effects first, as the most aligned; then the 4-byte-aligned arrays.
  size_t CountersOffset() const { return m_effects * sizeof(EffectPtr); }
  size_t TagsOffset() const { return CountersOffset() + m_counters * sizeof(Counter); }
  size_t ChildrenOffset() const { return TagsOffset() + m_tags * sizeof(Tag); }
  size_t Bytes() const { return ChildrenOffset() + m_children * sizeof(int32_t); }

  template <class T>
  const T* At(size_t offset) const {
    return reinterpret_cast<const T*>(m_block + offset);
  }
  template <class T>
  T* Slot(size_t offset) {
    return reinterpret_cast<T*>(m_block + offset);
  }
  void Release() noexcept;

  std::byte* m_block = nullptr;
  uint32_t m_children = 0;
  uint32_t m_tags = 0;
  uint32_t m_counters = 0;
  uint32_t m_effects = 0;
};

}  // namespace Quillmark
