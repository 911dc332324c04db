#pragma once
// Decimal text: a signed integer in decimal digits, a minus sign when negative, no separators,
// right-justified with spaces in front to a minimum width.

#include <cstdint>
#include <string>

namespace quorveln {

std::string DecimalText(int64_t value, int min_width = 0);

}  // namespace quorveln
