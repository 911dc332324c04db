#pragma once
// Draws terminal cells on an ANSI terminal of at least 80 by 25: a cursor move if the cursor is
// not already on the cell, an SGR colour change if the colours differ, and the CP437 glyph as
// UTF-8. The starting attribute (light grey on black) is drawn in the terminal's own default
// colours (SGR 0), so that restoring it and then clearing the screen leaves the terminal as the
// user had it.

#include <cstdint>
#include <string>

#include "platform/terminal.h"

namespace quorveln {

/// Marks the cursor position or colours as unknown; the next cell then sets them explicitly.
inline constexpr int kAnsiUnknown = -1;

/// The bytes prepared for the terminal but not yet written, and what it is known to show.
struct AnsiTerminal {
  int row = kAnsiUnknown;
  int column = kAnsiUnknown;
  int attribute = kAnsiUnknown;
  std::string pending;
};

/// Appends the bytes that draw `count` cells of `row`, starting at `column`.
void AppendAnsiCells(AnsiTerminal& terminal, int column, int row, const TerminalCell* cells,
                     int count);
/// Appends the bytes that move the cursor to (column, row), if it is not known to stand there.
void AppendAnsiCursor(AnsiTerminal& terminal, int column, int row);
/// Appends the bytes that fill the screen in `attribute` and home the cursor.
void AppendAnsiClear(AnsiTerminal& terminal, uint8_t attribute);
/// Appends the bytes that return to the terminal's own default colours.
void AppendAnsiRestore(AnsiTerminal& terminal);

}  // namespace quorveln
