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

void AddCreditText(TextLine& text, char back_color) {
  Append(text, " (c) "sv);
  Append(text, kCopyrightYear);
  Append(text, ", written by "sv);
  for (size_t i = 0; i < kMaker.size(); ++i) {
    if (IsCapital(kMaker[i])) {
      AddColorCode(text, back_color, kMakerCapitalColor);
      Append(text, kMaker[i]);
      // The letters that follow, and the space before the next word, share one code.
      if (i + 1 < kMaker.size() && !IsCapital(kMaker[i + 1])) {
        AddColorCode(text, back_color, kMakerLettersColor);
      }
    } else {
      Append(text, kMaker[i]);
    }
  }
}

std::string ComposeCreditText(char back_color) {
  TextLine text;
  AddCreditText(text, back_color);
  return std::string(text.view());
}

}  // namespace quorveln
