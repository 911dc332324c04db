#include "common/decimal_text.h"

namespace quorveln {

// By hand rather than std::to_string: its two-digits-at-a-time table and length count cost the
// DOS program some hundred bytes of code in every place it is inlined.
std::string_view DecimalDigits(int64_t value, char (&chars)[kMostDecimalChars]) {
  char* first = chars + kMostDecimalChars;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  return std::string_view(first, static_cast<size_t>(chars + kMostDecimalChars - first));
}

std::string DecimalText(int64_t value, int min_width) {
  char chars[kMostDecimalChars];
  std::string_view digits = DecimalDigits(value, chars);
  int length = static_cast<int>(digits.size());
  std::string text(static_cast<size_t>(min_width > length ? min_width - length : 0), ' ');
  text.append(digits);
  return text;
}

}  // namespace quorveln
