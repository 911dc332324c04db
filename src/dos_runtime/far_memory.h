#pragma once
// Access to memory outside our data segment: the PSP, the environment block, the text screen.
// It goes through FS, which the compiler never uses, so DS, ES and SS keep pointing at our data.

#include <cstdint>

namespace quorveln {

inline uint8_t PeekFarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline uint16_t PeekFarWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

/// Copies `count` 16-bit words from our data segment to segment:offset.
inline void CopyWordsToFar(uint16_t segment, uint16_t offset, const uint16_t* words,
                           uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
                 :
                 : "r"(segment), "r"(words[i]),
                   "r"(static_cast<uint32_t>(static_cast<uint16_t>(offset + 2 * i)))
                 : "memory");
  }
}

}  // namespace quorveln
