/*
 * Runs InflateZlib on fixed byte streams, first intact ones whose text must come back exactly,
 * then damaged ones that must fail and set a message. The damaged streams are mostly cut or
 * altered copies of the intact ones, so each reaches a different check in the decoder. The wording
 * of the message is not compared.
 */
#include "testing/inflate_zlib.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Streams made by the reference zlib library, one for each kind of deflate block.
const std::string kStoredStream(
    "\x78\x01\x01\x0b\x00\xf4\xff\x73\x74\x6f\x72\x65\x64\x20\x74\x65\x78\x74\x1b\x19\x04\x77", 22);
// Fixed codes; "hello " comes back as a copy that overlaps its own output.
const std::string kFixedStream("\x78\xda\xcb\x48\xcd\xc9\xc9\x57\xc8\x40\x27\x01\x68\x03\x08\xb1",
                               16);
// Dynamic codes, compressing DynamicText().
const std::string kDynamicStream(
    "\x78\xda\x5d\xd0\xbb\x0d\xc3\x30\x0c\x84\xe1\xde\x53\x68\x04\x1d\xa9\xa7\xf7\x49\x11\xc0\x48"
    "\x9d\xf1\x6d\xc7\x94\x74\x4c\xf7\x5f\xf3\x81\xe0\xf1\xfe\xbc\x42\xdc\xc3\x76\xdc\x81\x3d\x7c"
    "\x9f\x92\xab\x2c\xf5\x4e\xeb\xf4\x6b\x1b\xf9\x19\xb6\x8a\x2d\x9b\x75\x98\x6d\x9a\x7d\x99\x88"
    "\x84\x02\xac\x42\x1c\x0b\xf5\x2e\xd2\x3c\x36\x4f\x19\x85\xe8\xca\x74\x73\x74\x77\xb4\x44\x4f"
    "\x0b\x06\x2d\xb2\x1e\xa1\x8b\x96\x44\xb4\x64\xa6\xa5\x78\xba\xfe\xd1\x6d\xd2\x7d\xd2\x1a\xe9"
    "\xc9\x20\x5a\x85\x69\x55\x47\x6b\xf2\xb4\xe6\x41\x6b\x59\x74\x25\xba\x31\x6d\x2f\xd8\x4e\x90"
    "\x99\x9a\xd9",
    141);

std::string DynamicText() {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text +=
        "line " + std::to_string(i) + ": " + std::string(static_cast<size_t>(i % 7), 'x') + "\n";
  }
  return text;
}

TEST(InflateZlibTest, DecodesEachKindOfBlock) {
  struct Case {
    const char* name;
    std::string stream;
    std::string expected;
  };
  const Case cases[] = {
      {"stored", kStoredStream, "stored text"},
      {"fixed", kFixedStream, "hello hello hello hello"},
      {"dynamic", kDynamicStream, DynamicText()},
  };
  for (const Case& c : cases) {
    std::string out;
    std::string err;
    EXPECT_TRUE(InflateZlib(c.stream, &out, &err)) << c.name << ": " << err;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(InflateZlibTest, RejectsDamagedStreams) {
  std::string wrong_check = kDynamicStream;
  // Flips one bit in the last byte of the stored check value; the blocks still decode.
  wrong_check.back() ^= 1;
  std::string wrong_text = kStoredStream;
  // The text starts at byte 7, after the two header bytes, the block's first byte and four length
  // bytes. Only the check value can reveal this change.
  wrong_text[8] = 'S';
  std::string bad_header = kFixedStream;
  // 0xDA becomes 0xDB, so the header number is 30939, no longer a multiple of 31.
  bad_header[1] ^= 1;
  struct Case {
    const char* name;
    std::string stream;
  };
  // The stored cut leaves 5 of 11 text bytes; the fixed cut leaves one byte of the check value,
  // which starts at byte 12.
  const Case cases[] = {
      {"cut in a dynamic block", kDynamicStream.substr(0, 70)},
      {"cut in a stored block", kStoredStream.substr(0, 12)},
      {"check value missing", kFixedStream.substr(0, 13)},
      {"check value wrong", wrong_check},
      {"stored text changed", wrong_text},
      {"header check wrong", bad_header},
      {"reserved block type", std::string("\x78\x01\x07\x00\x00\x00\x00\x01", 8)},
  };
  for (const Case& c : cases) {
    std::string out;
    std::string err;
    EXPECT_FALSE(InflateZlib(c.stream, &out, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
}

}  // namespace
