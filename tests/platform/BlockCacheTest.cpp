#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/BlockCache.h"

namespace {

using Platform::detail::AllocateCachedBlock;
using Platform::detail::CachedBlockAllocator;
using Platform::detail::FreeCachedBlock;

TEST(BlockCache, AFreedBlockServesTheNextRequestOfItsSizeStepOnly) {
  if (!Platform::detail::kBlockCacheKeepsBlocks) GTEST_SKIP() << "built to let the sanitizer see every block";
  struct Case {
    std::size_t freed;
    std::size_t asked;
    bool reused;
  };
  const Case cases[] = {
      {24, 24, true},   {24, 32, true},  {32, 17, true},  {1, 16, true},
      {512, 497, true}, {32, 33, false}, {48, 32, false}, {496, 512, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.freed << " freed, " << c.asked << " asked");
    void* freed = AllocateCachedBlock(c.freed);
    FreeCachedBlock(freed, c.freed);
    void* next = AllocateCachedBlock(c.asked);
    EXPECT_EQ(next == freed, c.reused);
    // Whatever it was first made for, the block holds every request of its step.
    EXPECT_GE(malloc_usable_size(next), c.asked);
    std::memset(next, 0x5a, c.asked);
    FreeCachedBlock(next, c.asked);
  }
}

TEST(BlockCache, BlocksBeyondWhatASizeKeepsAndLargeBlocksGoBackToTheAllocator) {
  // Many blocks of one size at once, and blocks too large to keep: all are usable and freed
  // without loss (a leak or a double free shows under the sanitizers and malloc's own checks).
  std::vector<void*> blocks;
  for (int i = 0; i < 1000; ++i) blocks.push_back(AllocateCachedBlock(64));
  for (void* block : blocks) FreeCachedBlock(block, 64);
  for (std::size_t size : {513u, 4096u, 1u << 20}) {
    void* block = AllocateCachedBlock(size);
    std::memset(block, 1, size);
    FreeCachedBlock(block, size);
  }
  FreeCachedBlock(nullptr, 64);
}

TEST(BlockCache, EachThreadKeepsItsOwnBlocksAndReturnsThemWhenItEnds) {
  void* mine = AllocateCachedBlock(80);
  // A block made here and freed on another thread is that thread's to reuse, then to give back.
  std::thread other([mine] {
    FreeCachedBlock(mine, 80);
    void* again = AllocateCachedBlock(80);
    if (Platform::detail::kBlockCacheKeepsBlocks) {
      EXPECT_EQ(again, mine);
    }
    FreeCachedBlock(again, 80);
  });
  other.join();
  void* here = AllocateCachedBlock(80);
  std::memset(here, 2, 80);
  FreeCachedBlock(here, 80);
}

TEST(BlockCache, SharedPiecesMadeThroughTheAllocatorAreReused) {
  const CachedBlockAllocator<int> allocator;
  const int* first = nullptr;
  {
    auto shared = std::allocate_shared<int>(allocator, 7);
    first = shared.get();
    EXPECT_EQ(*shared, 7);
  }
  auto second = std::allocate_shared<int>(allocator, 8);
  if (Platform::detail::kBlockCacheKeepsBlocks) {
    EXPECT_EQ(second.get(), first);
  }
  EXPECT_EQ(*second, 8);
}

}  // namespace
