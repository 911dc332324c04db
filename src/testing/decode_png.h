#pragma once
// Reads the pixels of a PNG file, such as a browser's screenshot, through libpng. The page tests
// look at the colours of single cells with it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorveln {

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

/// False with `err` set for a damaged file or one that is no PNG.
bool DecodePng(std::string_view file, RgbImage* image, std::string* err);

/// The pixel at column `x`, row `y`, both inside the image.
Rgb PixelAt(const RgbImage& image, int x, int y);

}  // namespace quorveln
