#include "testing/decode_png.h"

#include <cstdlib>

#include "testing/inflate_zlib.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
constexpr int kColorTypeRgb = 2;
constexpr int kColorTypeRgba = 6;

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct PngHeader {
  int width = 0;
  int height = 0;
  int channels = 0;
};

bool ReadHeader(std::string_view data, PngHeader* header, std::string* err) {
  if (data.size() != 13) {
    *err = "bad IHDR chunk";
    return false;
  }
  header->width = static_cast<int>(BigEndian32(data, 0));
  header->height = static_cast<int>(BigEndian32(data, 4));
  int depth = static_cast<uint8_t>(data[8]);
  int color_type = static_cast<uint8_t>(data[9]);
  int interlace = static_cast<uint8_t>(data[12]);
  header->channels = color_type == kColorTypeRgb ? 3 : color_type == kColorTypeRgba ? 4 : 0;
  if (depth != 8 || header->channels == 0 || interlace != 0 || header->width <= 0 ||
      header->height <= 0 || header->width > 1 << 15 || header->height > 1 << 15) {
    *err = "unsupported PNG kind";
    return false;
  }
  return true;
}

// Collects the header and the compressed scanlines from the chunks.
bool ReadChunks(std::string_view file, PngHeader* header, std::string* compressed,
                std::string* err) {
  if (file.substr(0, kPngSignature.size()) != kPngSignature) {
    *err = "not a PNG file";
    return false;
  }
  size_t pos = kPngSignature.size();
  bool have_header = false;
  while (pos + 12 <= file.size()) {
    size_t length = BigEndian32(file, pos);
    std::string_view type = file.substr(pos + 4, 4);
    if (length > file.size() - pos - 12) break;
    std::string_view data = file.substr(pos + 8, length);
    pos += 12 + length;
    if (type == "IHDR") {
      if (!ReadHeader(data, header, err)) return false;
      have_header = true;
    } else if (type == "IDAT") {
      compressed->append(data);
    } else if (type == "IEND") {
      if (have_header) return true;
      break;
    }
  }
  *err = "PNG file cut short";
  return false;
}

uint8_t Paeth(int left, int up, int up_left) {
  int estimate = left + up - up_left;
  int to_left = std::abs(estimate - left);
  int to_up = std::abs(estimate - up);
  int to_up_left = std::abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<uint8_t>(left);
  if (to_up <= to_up_left) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(up_left);
}

// Undoes the filter of one scanline in place; `previous` is the line above, zeros for the first.
bool Unfilter(int filter, int channels, const uint8_t* previous, uint8_t* line, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    int left = i >= static_cast<size_t>(channels) ? line[i - channels] : 0;
    int up = previous[i];
    int up_left = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
    int predicted = 0;
    switch (filter) {
      case 0:
        break;
      case 1:
        predicted = left;
        break;
      case 2:
        predicted = up;
        break;
      case 3:
        predicted = (left + up) / 2;
        break;
      case 4:
        predicted = Paeth(left, up, up_left);
        break;
      default:
        return false;
    }
    line[i] = static_cast<uint8_t>(line[i] + predicted);
  }
  return true;
}

}  // namespace

bool DecodePng(std::string_view file, RgbImage* image, std::string* err) {
  PngHeader header;
  std::string compressed;
  if (!ReadChunks(file, &header, &compressed, err)) return false;
  std::string raw;
  if (!InflateZlib(compressed, &raw, err)) return false;
  size_t line_size = static_cast<size_t>(header.width) * static_cast<size_t>(header.channels);
  if (raw.size() != (line_size + 1) * static_cast<size_t>(header.height)) {
    *err = "PNG pixel data of the wrong size";
    return false;
  }
  std::vector<uint8_t> previous(line_size, 0);
  std::vector<uint8_t> line(line_size);
  image->width = header.width;
  image->height = header.height;
  image->rgb.clear();
  for (int y = 0; y < header.height; ++y) {
    size_t start = static_cast<size_t>(y) * (line_size + 1);
    int filter = static_cast<uint8_t>(raw[start]);
    for (size_t i = 0; i < line_size; ++i) line[i] = static_cast<uint8_t>(raw[start + 1 + i]);
    if (!Unfilter(filter, header.channels, previous.data(), line.data(), line_size)) {
      *err = "unknown PNG filter";
      return false;
    }
    for (size_t i = 0; i < line_size; i += static_cast<size_t>(header.channels)) {
      image->rgb.insert(image->rgb.end(), line.begin() + static_cast<std::ptrdiff_t>(i),
                        line.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    previous.swap(line);
  }
  return true;
}

Rgb PixelAt(const RgbImage& image, int x, int y) {
  size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
  return Rgb{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}
