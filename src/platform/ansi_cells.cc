/*
 * Turns cells into escape sequences and UTF-8, leaving out moves and colours that the remembered
 * state shows are already in force. Nothing is written here: the bytes gather in `pending`, and
 * the state describes the terminal once they have been sent in order.
 */
#include "platform/ansi_cells.h"

#include "common/cp437_unicode.h"
#include "common/pc_palette.h"

namespace quorveln {

namespace {

constexpr int kStartAttribute = 0x07;
constexpr int kLastColumn = 80;

void AppendAttribute(AnsiTerminal& terminal, uint8_t attribute) {
  if (terminal.attribute == attribute) return;
  terminal.attribute = attribute;
  if (attribute == kStartAttribute) {
    terminal.pending += "\x1b[0m";
    return;
  }
  int foreground = attribute & 0x0F;
  // Bit 7 is dropped, so 0x9E gives foreground 14 on background 1, just as 0x1E does.
  int background = (attribute >> 4) & 0x07;
  terminal.pending += "\x1b[" + std::to_string(AnsiForegroundParameter(foreground)) + ";" +
                      std::to_string(AnsiBackgroundParameter(background)) + "m";
}

}  // namespace

void AppendAnsiCursor(AnsiTerminal& terminal, int column, int row) {
  if (terminal.row == row && terminal.column == column) return;
  terminal.pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  terminal.row = row;
  terminal.column = column;
}

void AppendAnsiCells(AnsiTerminal& terminal, int column, int row, const TerminalCell* cells,
                     int count) {
  for (int i = 0; i < count; ++i, ++column) {
    AppendAnsiCursor(terminal, column, row);
    AppendAttribute(terminal, cells[i].attribute);
    terminal.pending += Cp437ToUtf8(cells[i].ch);
    // Terminals leave the cursor in different places after the last column, so the next cell
    // positions it again.
    terminal.column = column < kLastColumn ? column + 1 : kAnsiUnknown;
  }
}

void AppendAnsiClear(AnsiTerminal& terminal, uint8_t attribute) {
  // Erasing the display uses the current colours, so they are set first.
  AppendAttribute(terminal, attribute);
  // The erase need not move the cursor, so the explicit home makes the position recorded below
  // true.
  terminal.pending += "\x1b[2J\x1b[H";
  terminal.row = 1;
  terminal.column = 1;
}

void AppendAnsiRestore(AnsiTerminal& terminal) {
  terminal.pending += "\x1b[0m";
  // Recorded so that a next cell in 0x07 needs no sequence and one in another colour gets its own.
  terminal.attribute = kStartAttribute;
}

}  // namespace quorveln
