#include "common/colors.h"

ColorSlots DefaultColorSlots() { return ColorSlots{}; }

std::string ColorCode(char background, char foreground) {
  return std::string{'@', background, foreground, '@'};
}
