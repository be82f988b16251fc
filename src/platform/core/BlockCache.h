#pragma once

#include <cstddef>
#include <new>

namespace Platform::detail {

// Small heap blocks kept for reuse by the thread that freed them, by size in steps of 16 bytes up
// to 512, a few dozen of each size. A frame task's pieces (its coroutine frames, its run record,
// its status) are made and dropped on every turn of the game; taking them from here makes a turn
// cost no trip to the allocator once the first few turns have filled the cache. Larger blocks
// and blocks beyond what a size keeps go to the allocator as usual.
// Under the address sanitizer every block goes to the allocator, so a use after free stays seen.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBlockCacheKeepsBlocks = false;
#else
inline constexpr bool kBlockCacheKeepsBlocks = true;
#endif

void* AllocateCachedBlock(std::size_t size);
void FreeCachedBlock(void* block, std::size_t size) noexcept;

// An allocator over the cache, for std::allocate_shared and containers of small pieces.
template <class T>
struct CachedBlockAllocator {
  using value_type = T;

  CachedBlockAllocator() noexcept = default;
  template <class U>
  CachedBlockAllocator(const CachedBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(AllocateCachedBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) noexcept { FreeCachedBlock(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const CachedBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Platform::detail
