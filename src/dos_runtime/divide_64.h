#pragma once
// 64-bit division for a 32-bit processor, the work behind the compiler's helpers. Written with
// shifts and subtractions only, so that the compiler cannot turn it back into a call of the
// helpers it implements.

#include <cstdint>

namespace quorveln {

/// `dividend` / `divisor`, with the remainder in `*remainder` when it is not nullptr. A divisor
/// of 0 gives a quotient of all ones and the dividend as remainder (the program never divides
/// by 0; this only keeps the helper from looping or trapping).
uint64_t DivideUnsigned64(uint64_t dividend, uint64_t divisor, uint64_t* remainder);

/// Signed division truncating towards zero; the remainder takes the dividend's sign.
int64_t DivideSigned64(int64_t dividend, int64_t divisor, int64_t* remainder);

}  // namespace quorveln
