/*
 * Serves operator new and delete from one FixedHeap between two linker symbols. StartHeap must run
 * before the first allocation: until then the heap has no room, and a request ends the program.
 */
#include "dos_runtime/heap_dos.h"

#include <new>

#include "dos_runtime/dos_runtime.h"
#include "dos_runtime/fixed_heap.h"

extern "C" {
extern uint8_t __heap_start[];
extern uint8_t __heap_end[];
}

namespace quorveln {

namespace {

// DOS's own code for "insufficient memory".
constexpr uint8_t kOutOfMemoryExit = 8;

// Its initial values are constants, so no constructor runs after StartHeap to reset it.
FixedHeap g_heap;

void* Allocate(size_t size) {
  void* block = AllocateFromHeap(g_heap, size);
  // AbandonProgram does not return, so operator new never gives nullptr.
  if (block == nullptr) AbandonProgram("quorveln: out of memory", kOutOfMemoryExit);
  return block;
}

}  // namespace

void StartHeap() { StartFixedHeap(g_heap, __heap_start, __heap_end); }
size_t HeapPeak() { return g_heap.peak; }
size_t HeapSize() { return g_heap.end - g_heap.begin; }

}  // namespace quorveln

void* operator new(size_t size) { return quorveln::Allocate(size); }
void* operator new[](size_t size) { return quorveln::Allocate(size); }
void operator delete(void* block) noexcept { quorveln::FreeToHeap(quorveln::g_heap, block); }
void operator delete[](void* block) noexcept { quorveln::FreeToHeap(quorveln::g_heap, block); }
// The size is not needed: FreeToHeap reads it from the block's header.
void operator delete(void* block, size_t) noexcept {
  quorveln::FreeToHeap(quorveln::g_heap, block);
}
void operator delete[](void* block, size_t) noexcept {
  quorveln::FreeToHeap(quorveln::g_heap, block);
}
