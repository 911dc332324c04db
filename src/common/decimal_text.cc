/*
 * Pads in front of the finished digits, so a minus sign stays beside them.
 */
#include "common/decimal_text.h"

namespace quorveln {

std::string DecimalText(int64_t value, int min_width) {
  std::string text = std::to_string(value);
  // Compared as int, because a negative min_width would become huge as size_t.
  if (static_cast<int>(text.size()) < min_width) {
    text.insert(0, static_cast<size_t>(min_width) - text.size(), ' ');
  }
  return text;
}

}  // namespace quorveln
