/*
 * Compares the division routines with the native / and % of the machine running the test, first on
 * chosen edges, then on random operands. Division by zero is checked against fixed values instead,
 * because the native operators leave it undefined.
 */
#include "dos_runtime/divide_64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace quorveln {

namespace {

constexpr uint64_t kMaxUnsigned = std::numeric_limits<uint64_t>::max();
constexpr int64_t kMinSigned = std::numeric_limits<int64_t>::min();
constexpr int64_t kMaxSigned = std::numeric_limits<int64_t>::max();

void ExpectUnsignedAsNative(uint64_t a, uint64_t b) {
  uint64_t rest = 0;
  EXPECT_EQ(DivideUnsigned64(a, b, &rest), a / b) << a << " / " << b;
  EXPECT_EQ(rest, a % b) << a << " % " << b;
}

// Besides a zero b, callers must keep out kMinSigned with -1: the quotient 2^63 does not fit in
// int64_t, so the native division overflows.
void ExpectSignedAsNative(int64_t a, int64_t b) {
  int64_t rest = 0;
  EXPECT_EQ(DivideSigned64(a, b, &rest), a / b) << a << " / " << b;
  EXPECT_EQ(rest, a % b) << a << " % " << b;
}

TEST(Divide64, EdgesGiveWhatTheProcessorGives) {
  const uint64_t unsigned_cases[][2] = {
      {0, 1},
      {1, 1},
      {7, 8},
      {8, 8},
      {kMaxUnsigned, 1},
      {kMaxUnsigned, kMaxUnsigned},
      {kMaxUnsigned - 1, kMaxUnsigned},
      {kMaxUnsigned, 2},
      {uint64_t{1} << 63, 3},
      {uint64_t{1} << 63, (uint64_t{1} << 63) + 1},
      {0xFFFFFFFF, 0x100000000},
      {0x123456789ABCDEF0, 0x10},
      {0x123456789ABCDEF0, 0xFFFFFFFF},
      {10000000000, 10},
  };
  for (const auto& c : unsigned_cases) ExpectUnsignedAsNative(c[0], c[1]);

  const int64_t signed_cases[][2] = {
      {7, 2},           {-7, 2},          {7, -2},
      {-7, -2},         {kMinSigned, 1},  {kMinSigned, 2},
      {kMinSigned, -2}, {kMaxSigned, -1}, {kMinSigned, kMaxSigned},
      {-1, kMinSigned}, {0, -5},
  };
  for (const auto& c : signed_cases) ExpectSignedAsNative(c[0], c[1]);
}

// Dividends and divisors of every width, so that the shift-and-subtract loop runs with every
// length.
TEST(Divide64, RandomOperandsOfEveryWidthGiveWhatTheProcessorGives) {
  // The fixed seed repeats the same operands in every run, so a failure can be reproduced.
  std::mt19937_64 random(13);
  for (int i = 0; i < 20000; ++i) {
    // Without the shift nearly all values would be close to 64 bits wide, and the quotients would
    // stay small.
    uint64_t a = random() >> (random() % 64);
    uint64_t b = random() >> (random() % 64);
    if (b == 0) b = 1;
    ExpectUnsignedAsNative(a, b);
    ExpectSignedAsNative(static_cast<int64_t>(a), static_cast<int64_t>(b));
    // a >> 1 is at most kMaxSigned, so negating it cannot overflow or give kMinSigned, even when b
    // reads as -1.
    ExpectSignedAsNative(-static_cast<int64_t>(a >> 1), static_cast<int64_t>(b));
    // The | 1 keeps the divisor from being 0: b = 1 gives -1.
    ExpectSignedAsNative(static_cast<int64_t>(a >> 1), -static_cast<int64_t>(b >> 1 | 1));
  }
}

TEST(Divide64, DivisionByZeroEndsWithoutTrapping) {
  uint64_t rest = 0;
  EXPECT_EQ(DivideUnsigned64(42, 0, &rest), kMaxUnsigned);
  EXPECT_EQ(rest, 42u);
}

}  // namespace

}  // namespace quorveln
