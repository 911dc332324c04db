#include "console/console.h"

#include <cstdlib>
#include <cstring>

#include "common/decimal_text.h"
#include "platform/terminal.h"

namespace {

constexpr uint8_t kStartForeground = 7;
constexpr uint8_t kStartBackground = 0;

enum class TerminalChoice { kFromStdout, kOn, kOff };

constexpr TerminalCalls kNativeTerminal = {OpenTerminal, DrawTerminalCells, ClearTerminal,
                                           RestoreTerminal, FlushTerminal};

ConsoleScreen g_screen;
TerminalChoice g_choice = TerminalChoice::kFromStdout;
const TerminalCalls* g_terminal = &kNativeTerminal;
bool g_terminal_on = false;

// A screen that has gone away must not end the run: the console is only for whoever watches,
// so we stop drawing and carry on.
void KeepDrawingIf(bool drawn) {
  if (!drawn) g_terminal_on = false;
}

void FlushScreen() {
  if (g_terminal_on) KeepDrawingIf(g_terminal->flush());
}

void FlushAtExit() { FlushScreen(); }

uint8_t Attribute(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>(foreground | background << 4);
}

// Hands the cells from `first` to `last` of `row` to the screen.
void ShowCells(int row, int first, int last) {
  if (!g_terminal_on) return;
  TerminalCell cells[kConsoleColumns];
  int count = 0;
  for (int column = first; column <= last; ++column) {
    const ConsoleCell& cell = g_screen.cells[row - 1][column - 1];
    cells[count++] = {cell.ch, Attribute(cell.foreground, cell.background)};
  }
  KeepDrawingIf(g_terminal->draw_cells(first, row, cells, count));
}

void FillRow(ConsoleCell (&row)[kConsoleColumns]) {
  for (ConsoleCell& cell : row) cell = {' ', g_screen.foreground, g_screen.background};
}

// The screen may have more rows than ours, so rather than letting it scroll we draw the
// scrolled screen again; a normal run never scrolls.
void ScrollUp() {
  std::memmove(&g_screen.cells[0], &g_screen.cells[1],
               sizeof(g_screen.cells[0]) * (kConsoleRows - 1));
  FillRow(g_screen.cells[kConsoleRows - 1]);
  for (int row = 1; row <= kConsoleRows; ++row) ShowCells(row, 1, kConsoleColumns);
}

void AdvanceRow() {
  g_screen.cursor_column = 1;
  if (g_screen.cursor_row < kConsoleRows) {
    ++g_screen.cursor_row;
  } else {
    ScrollUp();
  }
}

}  // namespace

void ConsoleStart() {
  static bool flush_registered = false;
  if (!flush_registered) flush_registered = std::atexit(FlushAtExit) == 0;
  FlushScreen();
  g_screen = ConsoleScreen{};
  g_screen.foreground = kStartForeground;
  g_screen.background = kStartBackground;
  for (auto& row : g_screen.cells) FillRow(row);
  bool present = g_terminal->open();
  if (g_choice == TerminalChoice::kFromStdout) {
    g_terminal_on = present;
  } else {
    g_terminal_on = g_choice == TerminalChoice::kOn;
  }
}

void ConsoleClear() {
  for (auto& row : g_screen.cells) FillRow(row);
  g_screen.cursor_column = 1;
  g_screen.cursor_row = 1;
  if (!g_terminal_on) return;
  KeepDrawingIf(g_terminal->clear(Attribute(g_screen.foreground, g_screen.background)));
  FlushScreen();
}

void ConsoleGotoXY(int column, int row) {
  if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
  g_screen.cursor_column = column;
  g_screen.cursor_row = row;
}

void ConsoleSetForeground(uint8_t color) { g_screen.foreground = color & 0x0F; }

void ConsoleSetBackground(uint8_t color) { g_screen.background = color & 0x07; }

void ConsoleWrite(std::string_view cp437) {
  // The cells go to the screen a row at a time: the run written on one row is shown before the
  // cursor wraps, since wrapping off the bottom scrolls and draws the whole screen again.
  int row = g_screen.cursor_row;
  int first = g_screen.cursor_column;
  for (char c : cp437) {
    int column = g_screen.cursor_column;
    g_screen.cells[row - 1][column - 1] = {static_cast<uint8_t>(c), g_screen.foreground,
                                           g_screen.background};
    if (column < kConsoleColumns) {
      ++g_screen.cursor_column;
      continue;
    }
    ShowCells(row, first, column);
    AdvanceRow();
    row = g_screen.cursor_row;
    first = 1;
  }
  if (g_screen.cursor_column > first) ShowCells(row, first, g_screen.cursor_column - 1);
}

void ConsoleWriteNumber(int64_t value, int width) { ConsoleWrite(DecimalText(value, width)); }

void ConsoleLineEnd() { AdvanceRow(); }

void ConsoleRestore() {
  g_screen.foreground = kStartForeground;
  g_screen.background = kStartBackground;
  if (!g_terminal_on) return;
  KeepDrawingIf(g_terminal->restore());
  FlushScreen();
}

void ConsoleFlush() { FlushScreen(); }

const ConsoleScreen& CurrentScreen() { return g_screen; }

void SetConsoleTerminalOutput(bool on) {
  FlushScreen();
  g_choice = on ? TerminalChoice::kOn : TerminalChoice::kOff;
  g_terminal_on = on;
}

void SetConsoleTerminal(const TerminalCalls* calls) {
  FlushScreen();
  g_terminal = calls != nullptr ? calls : &kNativeTerminal;
}
