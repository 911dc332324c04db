#include "common/find_last_byte.h"

#include <cstring>

namespace quorveln {

// Searches eight bytes at a time, because a block without markers is searched all the way
// through.
const uint8_t* FindLastByte(const uint8_t* begin, const uint8_t* end, uint8_t wanted) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const uint64_t pattern = kOnes * wanted;
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, end - 8, sizeof word);
    uint64_t differs = word ^ pattern;
    // Non-zero exactly when one of the eight bytes is zero, that is, when it equals `wanted`.
    if (((differs - kOnes) & ~differs & kHighBits) != 0) break;
    end -= 8;
  }
  while (end > begin) {
    if (*--end == wanted) return end;
  }
  return nullptr;
}

}  // namespace quorveln
