#include "common/decimal_text.h"

namespace quorveln {

// By hand rather than std::to_string: its two-digits-at-a-time table and length count cost the
// DOS program some hundred bytes of code in every place it is inlined.
std::string DecimalText(int64_t value, int min_width) {
  constexpr int kMostChars = 20;  // a sign and the 19 digits of the largest int64_t
  char chars[kMostChars];
  char* first = chars + kMostChars;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  int length = static_cast<int>(chars + kMostChars - first);
  std::string text(static_cast<size_t>(min_width > length ? min_width - length : 0), ' ');
  text.append(first, static_cast<size_t>(length));
  return text;
}

}  // namespace quorveln
