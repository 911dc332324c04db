#include "common/find_last_byte.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorveln {

namespace {

// Returns the index of the last `wanted` in `bytes`, or -1, checking one byte at a time from the
// end.
long ReferenceLast(const std::vector<uint8_t>& bytes, uint8_t wanted) {
  for (size_t i = bytes.size(); i > 0; --i) {
    if (bytes[i - 1] == wanted) return static_cast<long>(i - 1);
  }
  return -1;
}

// Returns the index FindLastByte finds in the whole of `bytes`, or -1. The bytes are copied into
// a heap block of exactly their size, so that the address sanitizer catches a read past either
// end.
long FoundLast(const std::vector<uint8_t>& bytes, uint8_t wanted) {
  const uint8_t* found = FindLastByte(bytes.data(), bytes.data() + bytes.size(), wanted);
  return found == nullptr ? -1 : static_cast<long>(found - bytes.data());
}

struct EdgeCase {
  const char* name;
  std::string bytes;
  long expected;
};

TEST(FindLastByteTest, EdgeCases) {
  const EdgeCase kCases[] = {
      {"empty", "", -1},
      {"one byte, the one", "*", 0},
      {"one byte, another", "x", -1},
      {"first of eight", "*xxxxxxx", 0},
      {"last of eight", "xxxxxxx*", 7},
      {"first of nine", "*xxxxxxxx", 0},
      {"last of nine", "xxxxxxxx*", 8},
      {"first of a long run", "*" + std::string(40, 'x'), 0},
      {"last of a long run", std::string(40, 'x') + "*", 40},
      {"none in a long run", std::string(41, 'x'), -1},
      {"the later of two words apart", "x*xxxxxxxxxxxxx*xxxxxxxxxx", 15},
      // Bytes one bit away from the wanted byte, above all in the high bit, must not match.
      {"near misses", "\xAA+)jxxxxxxxxx", -1},
  };
  for (const EdgeCase& c : kCases) {
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(FoundLast(bytes, '*'), c.expected) << c.name;
  }
}

TEST(FindLastByteTest, RangeEndingBeforeItStartsHoldsNothing) {
  const uint8_t bytes[] = {'*', '*', '*'};
  EXPECT_EQ(FindLastByte(bytes + 2, bytes + 1, '*'), nullptr);
  EXPECT_EQ(FindLastByte(bytes + 1, bytes + 1, '*'), nullptr);
}

// Random lengths, so that the match falls at every position within and between eight-byte
// words, with bytes drawn from a few values near the wanted one; every value is the wanted one
// somewhere.
TEST(FindLastByteTest, AgreesWithByteByByteOnRandomBuffers) {
  std::mt19937 rng(20261224);
  for (int round = 0; round < 20000; ++round) {
    uint8_t wanted = static_cast<uint8_t>(round & 0xFF);
    const uint8_t kAlphabet[] = {wanted,
                                 static_cast<uint8_t>(wanted ^ 0x80),
                                 static_cast<uint8_t>(wanted ^ 0x01),
                                 static_cast<uint8_t>(wanted - 1),
                                 0x00,
                                 0xFF};
    size_t length = std::uniform_int_distribution<size_t>(0, 40)(rng);
    // Mostly without the wanted byte, so that whole words are skipped before the match.
    int wanted_in = std::uniform_int_distribution<int>(1, 30)(rng);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& byte : bytes) {
      bool is_wanted = std::uniform_int_distribution<int>(0, wanted_in)(rng) == 0;
      byte = is_wanted ? wanted : kAlphabet[std::uniform_int_distribution<int>(1, 5)(rng)];
    }
    ASSERT_EQ(FoundLast(bytes, wanted), ReferenceLast(bytes, wanted))
        << "round " << round << ", length " << length;
  }
}

}  // namespace

}  // namespace quorveln
