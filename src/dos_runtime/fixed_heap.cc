#include "dos_runtime/fixed_heap.h"

namespace quorveln {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kGranule = 8;

struct BlockHeader {
  uint32_t size;  // header included
  uint32_t in_use;
};

BlockHeader* HeaderAt(uint8_t* place) { return reinterpret_cast<BlockHeader*>(place); }

// Merges the free blocks from `place` onwards into one; if they reach the top, they are
// returned to the untouched space instead.
void MergeFreeRun(FixedHeap& heap, uint8_t* place) {
  BlockHeader* block = HeaderAt(place);
  uint8_t* next = place + block->size;
  while (next < heap.top && HeaderAt(next)->in_use == 0) next += HeaderAt(next)->size;
  if (next == heap.top) {
    heap.top = place;
  } else {
    block->size = static_cast<uint32_t>(next - place);
  }
}

}  // namespace

void StartFixedHeap(FixedHeap& heap, void* begin, void* end) {
  heap.begin = static_cast<uint8_t*>(begin);
  heap.top = heap.begin;
  heap.end = static_cast<uint8_t*>(end);
  heap.peak = 0;
}

void* AllocateFromHeap(FixedHeap& heap, size_t size) {
  size_t room = heap.end - heap.begin;
  if (size > room) return nullptr;
  size_t needed = (size + kHeaderSize + kGranule - 1) / kGranule * kGranule;
  uint8_t* place = heap.begin;
  while (place < heap.top) {
    BlockHeader* block = HeaderAt(place);
    if (block->in_use == 0) {
      MergeFreeRun(heap, place);
      if (place >= heap.top) break;
      if (block->size >= needed) {
        // The rest becomes a separate free block if a header and a granule fit in it.
        if (block->size - needed >= kHeaderSize + kGranule) {
          *HeaderAt(place + needed) = {static_cast<uint32_t>(block->size - needed), 0};
          block->size = static_cast<uint32_t>(needed);
        }
        block->in_use = 1;
        return place + kHeaderSize;
      }
    }
    place += block->size;
  }
  if (static_cast<size_t>(heap.end - heap.top) < needed) return nullptr;
  uint8_t* fresh = heap.top;
  *HeaderAt(fresh) = {static_cast<uint32_t>(needed), 1};
  heap.top += needed;
  size_t used = heap.top - heap.begin;
  if (used > heap.peak) heap.peak = used;
  return fresh + kHeaderSize;
}

void FreeToHeap(FixedHeap& heap, void* block) {
  if (block == nullptr) return;
  uint8_t* place = static_cast<uint8_t*>(block) - kHeaderSize;
  HeaderAt(place)->in_use = 0;
  // A block freed at the top is returned at once, so a heap used as a stack never grows.
  if (place + HeaderAt(place)->size == heap.top) heap.top = place;
}

}  // namespace quorveln
