#include "pages/credit_line.h"

#include "common/colors.h"
#include "common/product.h"
#include "common/short_string.h"

namespace quorveln {

namespace {

// 22 columns of notice and 20 for the maker's name add up to 42.
static_assert(kCopyrightYear.size() == 4 && kMakerName.size() == 20);
constexpr std::string_view kMaker = kMakerName;

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string ComposeCreditText(char back_color) {
  std::string capital_code = ColorCode(back_color, kMakerCapitalColor);
  std::string letters_code = ColorCode(back_color, kMakerLettersColor);
  std::string text = Concat({" (c) ", kCopyrightYear, ", written by "});
  for (size_t i = 0; i < kMaker.size(); ++i) {
    if (IsCapital(kMaker[i])) {
      text += capital_code;
      text += kMaker[i];
      // The letters that follow, and the space before the next word, share one code.
      if (i + 1 < kMaker.size() && !IsCapital(kMaker[i + 1])) text += letters_code;
    } else {
      text += kMaker[i];
    }
  }
  return text;
}

}  // namespace quorveln
