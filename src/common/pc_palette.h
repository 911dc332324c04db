#pragma once
// The 16 colours of the PC text screen, in the PC's own order: the colour number's bits are
// blue (1), green (2), red (4) and bright (8), so 1 is blue and 4 red, the reverse of the ANSI
// terminal order. The previewer and the Unix terminal both take their colours from here.

#include <string_view>

namespace quorveln {

inline constexpr int kPcColorCount = 16;

/// "#RRGGBB" of the colour as a VGA screen shows it; brown (6) is the screen's dark orange, not
/// dark yellow. `color` must be 0 to 15.
std::string_view PcColorHtml(int color);

/// The SGR parameter that sets `color` (0 to 15) as the terminal's foreground: 30 to 37, or the
/// bright 90 to 97.
int AnsiForegroundParameter(int color);
/// The same for the background: 40 to 47, or the bright 100 to 107.
int AnsiBackgroundParameter(int color);

}  // namespace quorveln
