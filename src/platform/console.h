#pragma once
// The local text console, 80 columns by 25 rows, counted from 1. Every operation writes an
// in-memory screen of cells that tests can read; when standard output is a terminal the same
// operations are shown there with ANSI escape sequences and the CP437 glyphs as UTF-8, and when
// it is not, nothing is written to standard output.

#include <cstdint>
#include <string_view>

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

/// Makes the console ready and remembers the attribute in force (light grey on black).
void ConsoleStart();
void ConsoleClear();
void ConsoleGotoXY(int column, int row);
void ConsoleSetForeground(uint8_t color);  // 0 to 15
void ConsoleSetBackground(uint8_t color);  // 0 to 7
/// Writes CP437 text at the cursor, which moves right; past column 80 it wraps.
void ConsoleWrite(std::string_view cp437);
/// Writes the decimal number right-justified in `width` columns, never cut.
void ConsoleWriteNumber(int64_t value, int width);
/// Moves to column 1 of the next row, scrolling at the bottom.
void ConsoleLineEnd();
/// Restores the attribute remembered by ConsoleStart.
void ConsoleRestore();

/// The in-memory screen as the operations left it.
const ConsoleScreen& CurrentScreen();
/// Turns terminal output on or off (tests keep it off); ConsoleStart turns it on for a terminal.
void SetConsoleTerminalOutput(bool on);
