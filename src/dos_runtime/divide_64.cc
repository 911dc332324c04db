#include "dos_runtime/divide_64.h"

namespace quorveln {

uint64_t DivideUnsigned64(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  uint64_t quotient = 0;
  uint64_t rest = dividend;
  if (divisor == 0) {
    quotient = ~uint64_t{0};
  } else if (divisor <= rest) {
    // Shift the divisor up to the dividend's top bit, then subtract it one bit at a time.
    int shift = 0;
    while ((divisor << shift) <= (rest >> 1) && shift < 63) ++shift;
    for (; shift >= 0; --shift) {
      uint64_t part = divisor << shift;
      if (part <= rest) {
        rest -= part;
        quotient |= uint64_t{1} << shift;
      }
    }
  }
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

int64_t DivideSigned64(int64_t dividend, int64_t divisor, int64_t* remainder) {
  bool negative_dividend = dividend < 0;
  bool negative_quotient = negative_dividend != (divisor < 0);
  // Take the magnitudes as unsigned, so that the most negative value needs no special case.
  uint64_t magnitude =
      negative_dividend ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
  uint64_t divisor_magnitude =
      divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
  uint64_t rest = 0;
  uint64_t quotient = DivideUnsigned64(magnitude, divisor_magnitude, &rest);
  if (remainder != nullptr) {
    *remainder = static_cast<int64_t>(negative_dividend ? 0 - rest : rest);
  }
  return static_cast<int64_t>(negative_quotient ? 0 - quotient : quotient);
}

}  // namespace quorveln
