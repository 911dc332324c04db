#pragma once
// Terminal cells as an ANSI terminal of at least 80 by 25 draws them: a cursor move where the
// terminal's cursor is not already on the cell, an SGR colour change where the colours differ,
// and the CP437 glyph as UTF-8. The attribute in force at start (light grey on black) is drawn
// in the terminal's own default colours (SGR 0), so that restoring it, and clearing the screen
// after, leaves the terminal as the user had it.

#include <cstdint>
#include <string>

#include "platform/terminal.h"

namespace quorveln {

/// Where the terminal's cursor is not known, or its colours, the next cell states them afresh.
inline constexpr int kAnsiUnknown = -1;

/// What the terminal has been sent and not yet been given, and what it is known to show.
struct AnsiTerminal {
  int row = kAnsiUnknown;
  int column = kAnsiUnknown;
  int attribute = kAnsiUnknown;
  std::string pending;
};

/// Appends the bytes that draw `count` cells of `row` from `column` on.
void AppendAnsiCells(AnsiTerminal& terminal, int column, int row, const TerminalCell* cells,
                     int count);
/// Appends the bytes that fill the screen in `attribute` and home the cursor.
void AppendAnsiClear(AnsiTerminal& terminal, uint8_t attribute);
/// Appends the bytes that return to the terminal's own default colours.
void AppendAnsiRestore(AnsiTerminal& terminal);

}  // namespace quorveln
