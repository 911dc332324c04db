#pragma once
// A heap of fixed size in memory given to it once: the DOS program's whole free store, between
// its static data and its stack. First fit over the blocks in address order; a block freed is
// merged with the free blocks after it when the next allocation walks past them, and free
// blocks at the top give their room back to the untouched space above.
//
// Every block starts with an 8-byte header: its size including the header (a multiple of 8)
// and whether it is in use. Payloads are 8-byte aligned when the memory given is.

#include <cstddef>
#include <cstdint>

namespace quorveln {

struct FixedHeap {
  uint8_t* begin = nullptr;
  uint8_t* top = nullptr;  // the end of the blocks handed out so far
  uint8_t* end = nullptr;
  size_t peak = 0;  // the highest top - begin seen: the most of the heap ever touched
};

/// Makes `heap` manage [begin, end); `begin` should be 8-byte aligned.
void StartFixedHeap(FixedHeap& heap, void* begin, void* end);
/// A block of at least `size` bytes, or nullptr when no room is left.
void* AllocateFromHeap(FixedHeap& heap, size_t size);
/// Gives back a block that AllocateFromHeap handed out; nullptr is ignored.
void FreeToHeap(FixedHeap& heap, void* block);

}  // namespace quorveln
