#pragma once
// The local text console, 80 columns by 25 rows, counted from 1. A Console is a value that the
// run owns and passes to whatever draws. Every operation updates the in-memory screen of cells,
// which tests can read. When the console draws on its terminal, changed cells are shown there
// too (platform/terminal.h); when it does not, nothing is written to standard output.
//
// The terminal may buffer its output; the console flushes it at ConsoleClear, ConsoleRestore
// and ConsoleFlush. If the terminal refuses cells, it gets nothing more for the rest of the run,
// but the in-memory screen keeps being updated.

#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

namespace quorveln {

inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 25;

struct ConsoleCell {
  uint8_t ch = ' ';  // CP437 byte
  uint8_t foreground = 7;
  uint8_t background = 0;
};

struct ConsoleScreen {
  ConsoleCell cells[kConsoleRows][kConsoleColumns];  // [row - 1][column - 1]
  int cursor_column = 1;
  int cursor_row = 1;
  int lowest_written_row = 0;  // since the last clear; 0 when nothing was written
  uint8_t foreground = 7;
  uint8_t background = 0;
};

/// Whether the console draws on its terminal.
enum class ConsoleOutput {
  kIfPresent,  // if the terminal's open call finds a screen; what the program uses
  kOn,
  kOff,  // the in-memory screen only
};

struct Console {
  ConsoleScreen screen;
  const TerminalCalls* terminal = &kSystemTerminal;
  bool drawing = false;  // set false for good when the terminal refuses cells
};

/// Prepares `console` and remembers the current attribute (light grey on black). The screen
/// starts blank in that attribute with the cursor at (1, 1), and is shown on `terminal` as
/// `output` says. The terminal is opened here unless `output` is kOff; the table must outlive
/// the console.
void ConsoleStart(Console& console, const TerminalCalls& terminal, ConsoleOutput output);
/// Fills the screen with spaces in the current colours and moves the cursor to (1, 1).
void ConsoleClear(Console& console);
/// Moves the cursor; a position off the screen is ignored and the cursor stays.
void ConsoleGotoXY(Console& console, int column, int row);
void ConsoleSetForeground(Console& console, uint8_t color);  // 0 to 15; higher bits are dropped
void ConsoleSetBackground(Console& console, uint8_t color);  // 0 to 7; higher bits are dropped
/// Writes CP437 text at the cursor in the current colours, one cell per byte; every byte is a
/// glyph, control bytes included. Past column 80 the cursor wraps to the next row, scrolling
/// at the bottom.
void ConsoleWrite(Console& console, std::string_view cp437);
/// Writes one row of a box in one write: `left`, `inner_width` times `fill` and `right` (a row
/// of more than 255 cells is cut there).
void ConsoleWriteBoxRow(Console& console, char left, char fill, char right, int inner_width);

/// Writes the decimal number right-justified in `width` columns, never cut.
void ConsoleWriteNumber(Console& console, int64_t value, int width);
/// Moves to column 1 of the next row. At the bottom the screen scrolls up one row and the new
/// bottom row is blank in the current colours.
void ConsoleLineEnd(Console& console);
/// Restores the attribute remembered by ConsoleStart.
void ConsoleRestore(Console& console);
/// Makes the terminal write out what it has buffered.
void ConsoleFlush(Console& console);
/// Moves the cursor, on the terminal too, to column 1 of the row below the lowest row written
/// since the screen was cleared (row 1 if none; below row 25 the screen scrolls up one row),
/// and flushes: text written to the screen next stands on a line of its own below what was
/// drawn.
void ConsoleMoveBelowWritten(Console& console);

}  // namespace quorveln
