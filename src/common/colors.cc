/*
 * Supplies the slots' initial values and joins digits into codes: '0' and '3' give "@03@".
 */
#include "common/colors.h"

namespace quorveln {

ColorSlots DefaultColorSlots() { return ColorSlots{}; }

std::string ColorCode(char background, char foreground) {
  return std::string{'@', background, foreground, '@'};
}

}  // namespace quorveln
