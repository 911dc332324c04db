// The helpers the compiler calls for 64-bit division on a 32-bit processor.

#include "dos_runtime/divide_64.h"

extern "C" {

// The remainder goes through a uint64_t local, so the pointer type matches whatever type uint64_t
// stands for.
unsigned long long __udivmoddi4(unsigned long long a, unsigned long long b,
                                unsigned long long* remainder) {
  uint64_t rest = 0;
  uint64_t quotient = quorveln::DivideUnsigned64(a, b, &rest);
  if (remainder != nullptr) *remainder = rest;
  return quotient;
}

unsigned long long __udivdi3(unsigned long long a, unsigned long long b) {
  return quorveln::DivideUnsigned64(a, b, nullptr);
}

// Runs the full division and drops the quotient: for 17 and 5 it subtracts 10, then 5, and returns
// 2.
unsigned long long __umoddi3(unsigned long long a, unsigned long long b) {
  uint64_t rest = 0;
  quorveln::DivideUnsigned64(a, b, &rest);
  return rest;
}

long long __divdi3(long long a, long long b) { return quorveln::DivideSigned64(a, b, nullptr); }

// The result takes a's sign: -7 and 2 give -1.
long long __moddi3(long long a, long long b) {
  int64_t rest = 0;
  quorveln::DivideSigned64(a, b, &rest);
  return rest;
}

}  // extern "C"
