#include "platform/core/BlockCache.h"

#include <array>
#include <utility>

namespace Platform::detail {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kKeptPerSize = 128;

// Blocks of one size, linked through their first bytes.
struct FreeBlock {
  FreeBlock* next;
};

struct SizeList {
  FreeBlock* head = nullptr;
  std::size_t count = 0;
};

// Plain data, so it stays usable while the thread's other objects are destroyed: blocks freed
// after the drain below has run go straight back to the allocator.
struct Lists {
  std::array<SizeList, kLargest / kStep> bySize{};
  bool closed = false;
};

thread_local constinit Lists t_lists{};

// Returns the thread's kept blocks to the allocator when the thread ends.
struct Drain {
  bool armed = false;
  ~Drain() {
    for (SizeList& list : t_lists.bySize)
      while (list.head) ::operator delete(std::exchange(list.head, list.head->next));
    t_lists.closed = true;
  }
};

thread_local Drain t_drain;

SizeList& ListFor(std::size_t size) noexcept { return t_lists.bySize[(size + kStep - 1) / kStep - 1]; }

bool IsCached(std::size_t size) noexcept { return kBlockCacheKeepsBlocks && size > 0 && size <= kLargest; }

// The size a block of this request is allocated with, so any request of its step can reuse it.
std::size_t Rounded(std::size_t size) noexcept { return (size + kStep - 1) / kStep * kStep; }

}  // namespace

void* AllocateCachedBlock(std::size_t size) {
  if (!IsCached(size)) return ::operator new(size);
  SizeList& list = ListFor(size);
  if (FreeBlock* block = list.head) {
    list.head = block->next;
    --list.count;
    return block;
  }
  return ::operator new(Rounded(size));
}

void FreeCachedBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!IsCached(size)) {
    ::operator delete(block);
    return;
  }
  SizeList& list = ListFor(size);
  if (list.count == kKeptPerSize || t_lists.closed) {
    ::operator delete(block);
    return;
  }
  t_drain.armed = true;
  list.head = ::new (block) FreeBlock{list.head};
  ++list.count;
}

}  // namespace Platform::detail
