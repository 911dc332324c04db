#include "common/find_last_byte.h"

#include <cstddef>

namespace quorveln {

// Uses one string instruction that runs downwards: in 16-bit code, 64-bit words cost more than
// a byte loop, and repne scasb costs less than either.
const uint8_t* FindLastByte(const uint8_t* begin, const uint8_t* end, uint8_t wanted) {
  if (end <= begin) return nullptr;
  size_t count = end - begin;
  const uint8_t* at = end - 1;
  bool found;
  // ES equals DS in the small model; the direction flag is cleared again for the compiler's
  // code.
  asm("std\n\trepne scasb %%es:(%%edi), %%al\n\tcld"
      : "+D"(at), "+c"(count), "=@ccz"(found)
      : "a"(wanted)
      : "memory");
  // scasb stops one byte past the byte found; ZF tells a match on the last try apart from no
  // match.
  return found ? at + 1 : nullptr;
}

}  // namespace quorveln
