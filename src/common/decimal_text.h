#pragma once
// Decimal text: a signed integer in decimal digits, a minus sign when negative, no separators,
// right-justified with spaces in front to a minimum width.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorveln {

/// Room for the decimal text of any int64_t: a sign and the 19 digits of the largest.
inline constexpr int kMostDecimalChars = 20;

/// The decimal text of `value` without padding, written at the end of `chars`, into which the
/// view points.
std::string_view DecimalDigits(int64_t value, char (&chars)[kMostDecimalChars]);

std::string DecimalText(int64_t value, int min_width = 0);

}  // namespace quorveln
