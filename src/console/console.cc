#include "console/console.h"

#include <cstring>

#include "common/decimal_text.h"
#include "common/short_string.h"
#include "platform/terminal.h"

namespace quorveln {

namespace {

constexpr uint8_t kStartForeground = 7;
constexpr uint8_t kStartBackground = 0;

// A screen that has gone away must not end the run: the console is only for whoever is
// watching, so we stop drawing and carry on.
void KeepDrawingIf(Console& console, bool drawn) {
  if (!drawn) console.drawing = false;
}

void FlushTerminalOf(Console& console) {
  if (console.drawing) KeepDrawingIf(console, console.terminal->flush());
}

uint8_t Attribute(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(foreground | background << 4);
}

// Passes the cells from `first` to `last` of `row` to the terminal.
void ShowCells(Console& console, int row, int first, int last) {
  if (!console.drawing) return;
  TerminalCell cells[kConsoleColumns];
  int count = 0;
  for (int column = first; column <= last; ++column) {
    const ConsoleCell& cell = console.screen.cells[row - 1][column - 1];
    cells[count++] = {cell.ch, Attribute(cell.foreground, cell.background)};
  }
  KeepDrawingIf(console, console.terminal->draw_cells(first, row, cells, count));
}

void FillRow(const ConsoleScreen& screen, ConsoleCell (&row)[kConsoleColumns]) {
  for (ConsoleCell& cell : row) cell = {' ', screen.foreground, screen.background};
}

void FillScreen(ConsoleScreen& screen) {
  for (auto& row : screen.cells) FillRow(screen, row);
  screen.lowest_written_row = 0;
}

// The terminal may have more rows than ours, so instead of letting it scroll we redraw the
// scrolled screen; a normal run never scrolls.
void ScrollUp(Console& console) {
  ConsoleScreen& screen = console.screen;
  std::memmove(&screen.cells[0], &screen.cells[1], sizeof(screen.cells[0]) * (kConsoleRows - 1));
  FillRow(screen, screen.cells[kConsoleRows - 1]);
  if (screen.lowest_written_row > 0) --screen.lowest_written_row;
  for (int row = 1; row <= kConsoleRows; ++row) ShowCells(console, row, 1, kConsoleColumns);
}

void AdvanceRow(Console& console) {
  console.screen.cursor_column = 1;
  if (console.screen.cursor_row < kConsoleRows) {
    ++console.screen.cursor_row;
  } else {
    ScrollUp(console);
  }
}

}  // namespace

void ConsoleStart(Console& console, const TerminalCalls& terminal, ConsoleOutput output) {
  ConsoleScreen& screen = console.screen;
  screen.cursor_column = 1;
  screen.cursor_row = 1;
  screen.foreground = kStartForeground;
  screen.background = kStartBackground;
  FillScreen(screen);
  console.terminal = &terminal;
  console.drawing = false;
  if (output == ConsoleOutput::kOff) return;
  bool present = terminal.open();
  console.drawing = output == ConsoleOutput::kOn || present;
}

void ConsoleClear(Console& console) {
  ConsoleScreen& screen = console.screen;
  FillScreen(screen);
  screen.cursor_column = 1;
  screen.cursor_row = 1;
  if (!console.drawing) return;
  KeepDrawingIf(console, console.terminal->clear(Attribute(screen.foreground, screen.background)));
  FlushTerminalOf(console);
}

void ConsoleGotoXY(Console& console, int column, int row) {
  if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
  console.screen.cursor_column = column;
  console.screen.cursor_row = row;
}

void ConsoleSetForeground(Console& console, uint8_t color) {
  console.screen.foreground = color & 0x0F;
}

void ConsoleSetBackground(Console& console, uint8_t color) {
  console.screen.background = color & 0x07;
}

void ConsoleWrite(Console& console, std::string_view cp437) {
  // The cells are passed to the terminal a row at a time: the part written on one row is shown
  // before the cursor wraps, because wrapping off the bottom scrolls and redraws the whole
  // screen.
  ConsoleScreen& screen = console.screen;
  int row = screen.cursor_row;
  int first = screen.cursor_column;
  for (char c : cp437) {
    int column = screen.cursor_column;
    screen.cells[row - 1][column - 1] = {static_cast<uint8_t>(c), screen.foreground,
                                         screen.background};
    if (row > screen.lowest_written_row) screen.lowest_written_row = row;
    if (column < kConsoleColumns) {
      ++screen.cursor_column;
      continue;
    }
    ShowCells(console, row, first, column);
    AdvanceRow(console);
    row = screen.cursor_row;
    first = 1;
  }
  if (screen.cursor_column > first) ShowCells(console, row, first, screen.cursor_column - 1);
}

void ConsoleWriteBoxRow(Console& console, char left, char fill, char right, int inner_width) {
  ShortString<kMaxShortString> row;
  Append(row, left);
  AppendRun(row, inner_width, fill);
  Append(row, right);
  ConsoleWrite(console, row.view());
}

void ConsoleWriteNumber(Console& console, int64_t value, int width) {
  ConsoleWrite(console, DecimalText(value, width));
}

void ConsoleLineEnd(Console& console) { AdvanceRow(console); }

void ConsoleRestore(Console& console) {
  console.screen.foreground = kStartForeground;
  console.screen.background = kStartBackground;
  if (!console.drawing) return;
  KeepDrawingIf(console, console.terminal->restore());
  FlushTerminalOf(console);
}

void ConsoleFlush(Console& console) { FlushTerminalOf(console); }

void ConsoleMoveBelowWritten(Console& console) {
  ConsoleScreen& screen = console.screen;
  screen.cursor_column = 1;
  screen.cursor_row = 1;
  if (screen.lowest_written_row > 0) {
    screen.cursor_row = screen.lowest_written_row;
    AdvanceRow(console);
  }
  if (console.drawing) {
    KeepDrawingIf(console, console.terminal->place_cursor(1, screen.cursor_row));
  }
  FlushTerminalOf(console);
}

}  // namespace quorveln
