#include "common/colors.h"

namespace quorveln {

ColorSlots DefaultColorSlots() { return ColorSlots{}; }

std::string ColorCode(char background, char foreground) {
  return std::string{'@', background, foreground, '@'};
}

void AddColorCode(std::string& text, char background, char foreground) {
  const char code[] = {'@', background, foreground, '@'};
  text.append(code, sizeof code);
}

}  // namespace quorveln
