#pragma once
// The local text console, 80 columns by 25 rows, counted from 1. Every operation writes an
// in-memory screen of cells that tests can read; when standard output is a terminal or a console
// the cells that change are shown there too (platform/terminal.h), and when it is not, nothing is
// written to standard output.
//
// The screen may buffer what it is given; the console has it written out at ConsoleClear,
// ConsoleRestore, ConsoleFlush and when the program ends. A screen that refuses cells is given
// nothing more for the rest of the run; the in-memory screen goes on.

#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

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
  uint8_t foreground = 7;
  uint8_t background = 0;
};

/// Makes the console ready and remembers the attribute in force (light grey on black). The
/// in-memory screen starts blank in that attribute with the cursor at (1, 1). Whether the
/// terminal is drawn on is decided here, from standard output, unless SetConsoleTerminalOutput
/// has decided it.
void ConsoleStart();
/// Fills the screen with spaces in the current colours and moves the cursor to (1, 1).
void ConsoleClear();
/// Moves the cursor; a position off the screen is ignored and the cursor stays.
void ConsoleGotoXY(int column, int row);
void ConsoleSetForeground(uint8_t color);  // 0 to 15; higher bits are dropped
void ConsoleSetBackground(uint8_t color);  // 0 to 7; higher bits are dropped
/// Writes CP437 text at the cursor in the current colours, one cell per byte; every byte is a
/// glyph, control bytes included. Past column 80 the cursor wraps to the next row, scrolling
/// at the bottom.
void ConsoleWrite(std::string_view cp437);
/// Writes the decimal number right-justified in `width` columns, never cut.
void ConsoleWriteNumber(int64_t value, int width);
/// Moves to column 1 of the next row. At the bottom the screen scrolls up one row and the new
/// bottom row is blank in the current colours.
void ConsoleLineEnd();
/// Restores the attribute remembered by ConsoleStart.
void ConsoleRestore();
/// Has the screen write out what it buffers.
void ConsoleFlush();

/// The in-memory screen as the operations left it.
const ConsoleScreen& CurrentScreen();
/// Turns terminal output on or off (tests keep it off); ConsoleStart turns it on for a terminal
/// unless this was called. Turning it off first writes out what is buffered.
void SetConsoleTerminalOutput(bool on);
/// Makes the console draw through `calls` (tests); nullptr returns to the system's own screen.
/// The table must outlive its use; ConsoleStart opens it.
void SetConsoleTerminal(const TerminalCalls* calls);
