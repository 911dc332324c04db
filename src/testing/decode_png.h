#pragma once
// Reads the pixels of a PNG file of the kind a browser's screenshot is: 8 bits per sample, RGB
// or RGBA, not interlaced. The page tests look at the colours of single cells with it.
//
// The file is the 8-byte signature and then chunks, each a 4-byte big-endian length, a 4-byte
// type, the data and a 4-byte CRC (not checked here). IHDR gives width, height, bit depth,
// colour type and interlacing; the IDAT chunks together are one zlib stream of scanlines, each
// a filter byte (0 none, 1 sub, 2 up, 3 average, 4 Paeth) followed by the filtered samples.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom; alpha is dropped
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

/// False with `err` set for a damaged file or one of another kind than the above.
bool DecodePng(std::string_view file, RgbImage* image, std::string* err);

/// The pixel at column `x`, row `y`, both inside the image.
Rgb PixelAt(const RgbImage& image, int x, int y);
