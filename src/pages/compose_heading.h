#pragma once
// The heading block that opens both display pages: a box centred on the 80-column screen, with
// the board's name on one line and the page title on the next. The box has no bottom edge; its
// sides rest on the page frame's top line, where the page composer draws "╧" under them, in
// columns indent + 1 and indent + width + 2.

#include <cstdint>

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"

namespace quorveln {

/// Where the box is: `indent` spaces before it ((76 - width) / 2, rounded down: 13 to 36) and
/// `width` columns inside it (3 to 50), the common length of the padded texts.
struct HeadingLayout {
  uint8_t indent;
  uint8_t width;
};

/// The heading box takes lines 1 to 3; a page's frame starts on the line after it.
inline constexpr int kHeadingLastLine = 3;

/// Empties lines 1..11 and writes the box into lines 1..3: line 1 starts with "@CLS@@NOPAUSE@".
/// Pads `*name` and `*title` in place with spaces to the same odd length, centring the shorter in
/// the longer, plus one space on each side. Every widening is cut back to capacity 50, so a text
/// that reaches 50 loses its right-hand space, and a 50-character name loses its last character.
HeadingLayout ComposeHeading(DisplayLines& lines, const ColorSlots& colors, ShortString<50>* name,
                             ShortString<50>* title);

}  // namespace quorveln
