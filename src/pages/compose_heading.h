#pragma once
// The heading block both display pages open with: a box centred on the 80-column screen that
// holds the board's name on one line and the page title on the next. The box has no bottom edge;
// its sides stand on the page frame's top line, where the page composer draws "╧" under them, in
// columns indent + 1 and indent + width + 2.

#include <cstdint>

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"

namespace quorveln {

/// Where the box stands: `indent` spaces before it (half of 76 less the width, rounded down:
/// 13 to 36) and `width` columns inside it (3 to 50), the common length of the padded texts.
struct HeadingLayout {
  uint8_t indent;
  uint8_t width;
};

/// Empties lines 1..11 and writes the box into lines 1..3: line 1 starts with "@CLS@@NOPAUSE@".
/// Pads `*name` and `*title` in place with spaces to one odd length, the shorter centred in the
/// longer, plus one space each side. Every widening is cut back to capacity 50, so a text that
/// reaches 50 loses its right-hand space, and a 50-character name loses its own last character.
HeadingLayout ComposeHeading(DisplayLines& lines, const ColorSlots& colors, ShortString<50>* name,
                             ShortString<50>* title);

}  // namespace quorveln
