#include "testing/decode_png.h"

#include <png.h>

namespace quorveln {

bool DecodePng(std::string_view file, RgbImage* image, std::string* err) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
    *err = png.message;
    return false;
  }
  // Read as 8-bit RGBA with the alpha dropped, not blended, so the colours are compared as the
  // page drew them.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    *err = png.message;
    png_image_free(&png);
    return false;
  }
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgb.clear();
  for (size_t at = 0; at + 4 <= rgba.size(); at += 4) {
    image->rgb.insert(image->rgb.end(), rgba.begin() + at, rgba.begin() + at + 3);
  }
  return true;
}

Rgb PixelAt(const RgbImage& image, int x, int y) {
  size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  return Rgb{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

}  // namespace quorveln
