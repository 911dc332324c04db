#include "dos_runtime/fixed_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace quorveln {

namespace {

constexpr size_t kHeapBytes = 4096;

struct TestHeap {
  alignas(8) uint8_t memory[kHeapBytes];
  FixedHeap heap;
  TestHeap() { StartFixedHeap(heap, memory, memory + kHeapBytes); }
};

// Random allocations and frees, with each live block filled with its own byte. A block that
// overlaps another, extends outside the heap or is misaligned shows up as a changed byte or a
// failed check.
TEST(FixedHeap, LiveBlocksNeverOverlapAndKeepTheirBytes) {
  TestHeap t;
  std::mt19937 random(17);
  std::map<uint8_t*, std::pair<size_t, uint8_t>> live;
  uint8_t fill = 0;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || random() % 3 != 0) {
      size_t size = random() % 300;
      auto* block = static_cast<uint8_t*>(AllocateFromHeap(t.heap, size));
      if (block == nullptr) continue;
      ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
      ASSERT_GE(block, t.memory);
      ASSERT_LE(block + size, t.memory + kHeapBytes);
      std::memset(block, ++fill, size);
      live[block] = {size, fill};
    } else {
      auto it = live.begin();
      std::advance(it, random() % live.size());
      for (size_t i = 0; i < it->second.first; ++i) {
        ASSERT_EQ(it->first[i], it->second.second) << "block overwritten at step " << step;
      }
      FreeToHeap(t.heap, it->first);
      live.erase(it);
    }
  }
  for (auto& [block, contents] : live) FreeToHeap(t.heap, block);
  // Everything is freed, so the heap has as much room as at the start.
  EXPECT_NE(AllocateFromHeap(t.heap, kHeapBytes - 8), nullptr);
}

TEST(FixedHeap, FreedRoomIsUsedAgainInsteadOfGrowing) {
  TestHeap t;
  void* keep = AllocateFromHeap(t.heap, 100);
  for (int i = 0; i < 1000; ++i) {
    void* a = AllocateFromHeap(t.heap, 200);
    void* b = AllocateFromHeap(t.heap, 50);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    FreeToHeap(t.heap, a);  // freed below the top first, merged on the next walk
    FreeToHeap(t.heap, b);
  }
  EXPECT_EQ(t.heap.peak, 112u + 208u + 64u);
  FreeToHeap(t.heap, keep);
  EXPECT_NE(AllocateFromHeap(t.heap, kHeapBytes - 8), nullptr);
}

TEST(FixedHeap, SplitsAFreeBlockAndMergesNeighbours) {
  TestHeap t;
  void* a = AllocateFromHeap(t.heap, 56);
  void* b = AllocateFromHeap(t.heap, 56);
  void* c = AllocateFromHeap(t.heap, 56);
  ASSERT_NE(c, nullptr);
  FreeToHeap(t.heap, a);
  FreeToHeap(t.heap, b);
  // Together, a and b make room for one block of twice their size, in the same place.
  EXPECT_EQ(AllocateFromHeap(t.heap, 120), a);
  // A small request takes the front of a free block and leaves the rest free.
  FreeToHeap(t.heap, a);
  EXPECT_EQ(AllocateFromHeap(t.heap, 8), a);
  EXPECT_EQ(AllocateFromHeap(t.heap, 8), static_cast<uint8_t*>(a) + 16);
}

TEST(FixedHeap, ExhaustionGivesNullAndLeavesTheHeapUsable) {
  TestHeap t;
  std::vector<void*> blocks;
  while (void* block = AllocateFromHeap(t.heap, 1000)) blocks.push_back(block);
  EXPECT_EQ(blocks.size(), 4u);  // 4 × 1008 of 4096
  EXPECT_EQ(AllocateFromHeap(t.heap, kHeapBytes), nullptr);
  EXPECT_EQ(AllocateFromHeap(t.heap, std::numeric_limits<size_t>::max()), nullptr);
  EXPECT_EQ(AllocateFromHeap(t.heap, std::numeric_limits<size_t>::max() - 4), nullptr);
  EXPECT_NE(AllocateFromHeap(t.heap, 50), nullptr);  // the 64 bytes left at the top
  FreeToHeap(t.heap, blocks[1]);
  EXPECT_EQ(AllocateFromHeap(t.heap, 1000), blocks[1]);
  FreeToHeap(t.heap, nullptr);
}

}  // namespace

}  // namespace quorveln
