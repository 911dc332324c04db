/*
 * Checks the PNG decoder against two small images held in the source and against damaged copies of
 * one of them. The expected colours come from a formula rather than from a second decoder, and
 * both images share it, so the RGBA one also shows that alpha leaves the colours alone.
 */
#include "testing/decode_png.h"

#include <gtest/gtest.h>

#include <string>

namespace quorveln {

namespace {

// 3 by 5 pixels whose rows use the five filters in turn (row y has filter y), written by a
// script from ExpectedPixel() with the reference zlib library: once as RGB, and once as RGBA
// with alpha 255 - x.
const std::string kRgbPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00"
    "\x05\x08\x02\x00\x00\x00\x0f\x13\xc1\xf5\x00\x00\x00\x32\x49\x44\x41\x54\x78\xda\x63\xe0\x3a"
    "\xc1\x6c\xb4\x8a\x39\xaa\x87\x99\x51\x70\x2f\xb3\xc6\x23\x55\x20\x62\x62\xff\xca\xc0\xfe\x55"
    "\x95\xfd\xab\x17\xb3\xb0\x1f\x93\xc4\x1b\x2f\x89\x37\xb1\x2c\x70\x31\x00\x73\x32\x0f\xaf\x57"
    "\x3d\x27\x2a\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    107);
// The length is passed because the data holds zero bytes; without it the string would end after
// the 8-byte signature.
const std::string kRgbaPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00"
    "\x05\x08\x06\x00\x00\x00\x80\x71\x56\xa2\x00\x00\x00\x3b\x49\x44\x41\x54\x78\xda\x63\xe0\x3a"
    "\xc1\xfc\xdf\x68\x15\xf3\xbf\xa8\x1e\xe6\xbf\x8c\x82\x7b\x99\xff\x6b\x3c\x52\x05\x63\x26\xf6"
    "\xaf\x0c\x0c\xec\x5f\x55\x81\xd8\x8b\x81\x59\xd8\x8f\xa9\x41\xe2\x8d\x17\x83\xc4\x9b\x58\x06"
    "\x16\x64\x19\x00\x22\x98\x16\x26\x2b\x6a\xf3\xd7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    116);

// Each channel wraps at 256. For x = 2, y = 4: red is 10 + 80 + 28 = 118, green is (200 - 60 - 44
// + 256) % 256 = 96 and blue is (296 + 3) % 256 = 43.
Rgb ExpectedPixel(int x, int y) {
  return Rgb{static_cast<uint8_t>((10 + x * 40 + y * 7) % 256),
             static_cast<uint8_t>((200 - x * 30 - y * 11 + 256) % 256),
             static_cast<uint8_t>((x * y * 37 + 3) % 256)};
}

TEST(DecodePngTest, UndoesEveryFilterInRgbAndRgba) {
  for (const std::string* file : {&kRgbPng, &kRgbaPng}) {
    RgbImage image;
    std::string err;
    ASSERT_TRUE(DecodePng(*file, &image, &err)) << err;
    // The size must hold before the loops run, because PixelAt indexes the pixels without a bounds
    // check.
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 3; ++x) {
        Rgb got = PixelAt(image, x, y);
        Rgb want = ExpectedPixel(x, y);
        EXPECT_EQ(got.r, want.r) << x << "," << y;
        EXPECT_EQ(got.g, want.g) << x << "," << y;
        EXPECT_EQ(got.b, want.b) << x << "," << y;
      }
    }
  }
}

TEST(DecodePngTest, RejectsDamagedFiles) {
  std::string bad_signature = kRgbPng;
  bad_signature[1] = 'Q';
  std::string sixteen_bits = kRgbPng;
  // Offset 24 follows the 8-byte signature, the chunk's length and type, and the width and height,
  // 4 bytes each.
  sixteen_bits[24] = 16;  // bit depth in IHDR
  struct Case {
    const char* name;
    std::string file;
  };
  // In the RGB file the IDAT chunk takes bytes 33 to 94, so keeping 90 bytes ends the file inside
  // that chunk.
  const Case cases[] = {
      {"signature", bad_signature},
      {"16-bit samples", sixteen_bits},
      {"cut before IEND", kRgbPng.substr(0, 90)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    RgbImage image;
    std::string err;
    EXPECT_FALSE(DecodePng(c.file, &image, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
}

}  // namespace

}  // namespace quorveln
