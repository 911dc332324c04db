#pragma once
// Colour codes and the colour slots. A colour code is "@", a background digit, a foreground digit
// and "@"; the host's display engine reads the digits as the 16 PC text colours. The digits are
// copied into the codes as they stand, never checked.

#include <string>

#include "common/short_string.h"

namespace quorveln {

/// The page colours, one digit each. The initial values are the colours of a host with no colour
/// file.
struct ColorSlots {
  char back_color = '0';
  char frame_color = 'C';
  char title_color = '7';
  char heading_color = '9';
  char scale_color = '3';
  char bar_color = '4';
  char bar_text_color = 'E';
  ShortString<4> line_end_code = MakeShortString<4>("@03@");
};

// Fixed colours of the pages that no slot sets: the gridlines, the product's name in the credit
// line, and the maker's name there (its capitals and its other letters).
inline constexpr char kGridlineColor = '8';      // dark grey
inline constexpr char kProductNameColor = 'E';   // yellow
inline constexpr char kMakerCapitalColor = 'C';  // light red
inline constexpr char kMakerLettersColor = '9';  // light blue

ColorSlots DefaultColorSlots();

std::string ColorCode(char background, char foreground);
/// Appends the colour code to `text`, the way the pages build their lines.
void AddColorCode(std::string& text, char background, char foreground);
template <int N>
void AddColorCode(ShortString<N>& text, char background, char foreground) {
  const char code[] = {'@', background, foreground, '@'};
  Append(text, std::string_view(code, sizeof code));
}

}  // namespace quorveln
