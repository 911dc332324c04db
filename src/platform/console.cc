#include "platform/console.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/cp437_unicode.h"
#include "common/decimal_text.h"
#include "platform/terminal.h"

namespace {

constexpr uint8_t kStartForeground = 7;
constexpr uint8_t kStartBackground = 0;
// Large enough that a whole screen goes out in a couple of writes.
constexpr size_t kFlushThreshold = 4096;
// Where the terminal's cursor or colours are not known, the next cell states them afresh.
constexpr int kUnknown = -1;

// The PC orders its colours with blue in the lowest bit, ANSI with red there: the two orders
// swap red with blue and cyan with brown.
constexpr int kAnsiOfPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

enum class TerminalChoice { kFromStdout, kOn, kOff };

struct Terminal {
  bool on = false;
  int row = kUnknown;
  int column = kUnknown;
  int attribute = kUnknown;  // foreground + 16 * background
  std::string pending;
};

ConsoleScreen g_screen;
TerminalChoice g_choice = TerminalChoice::kFromStdout;
Terminal g_terminal;

int Attribute(uint8_t foreground, uint8_t background) { return foreground + 16 * background; }

void ForgetTerminalState() {
  g_terminal.row = kUnknown;
  g_terminal.column = kUnknown;
  g_terminal.attribute = kUnknown;
}

void FlushTerminal() {
  if (g_terminal.pending.empty()) return;
  // A terminal that has gone away must not end the run: the console is only for whoever
  // watches, so we stop drawing and carry on.
  if (g_terminal.on && !WriteTerminal(g_terminal.pending)) g_terminal.on = false;
  g_terminal.pending.clear();
}

void FlushTerminalIfFull() {
  if (g_terminal.pending.size() >= kFlushThreshold) FlushTerminal();
}

void FlushAtExit() { FlushTerminal(); }

void EmitAttribute(uint8_t foreground, uint8_t background) {
  int attribute = Attribute(foreground, background);
  if (g_terminal.attribute == attribute) return;
  g_terminal.attribute = attribute;
  if (attribute == Attribute(kStartForeground, kStartBackground)) {
    g_terminal.pending += "\x1b[0m";
    return;
  }
  int ansi_foreground =
      foreground < 8 ? 30 + kAnsiOfPcColor[foreground] : 90 + kAnsiOfPcColor[foreground - 8];
  int ansi_background = 40 + kAnsiOfPcColor[background];
  g_terminal.pending +=
      "\x1b[" + std::to_string(ansi_foreground) + ";" + std::to_string(ansi_background) + "m";
}

void EmitCursor(int column, int row) {
  if (g_terminal.row == row && g_terminal.column == column) return;
  g_terminal.pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  g_terminal.row = row;
  g_terminal.column = column;
}

void ShowCell(int column, int row) {
  const ConsoleCell& cell = g_screen.cells[row - 1][column - 1];
  EmitCursor(column, row);
  EmitAttribute(cell.foreground, cell.background);
  g_terminal.pending += Cp437ToUtf8(cell.ch);
  // Terminals differ in where they leave the cursor after the last column, so the next cell
  // positions it again.
  g_terminal.column = column < kConsoleColumns ? column + 1 : kUnknown;
}

void RepaintTerminal() {
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) ShowCell(column, row);
    FlushTerminalIfFull();
  }
}

void FillRow(ConsoleCell (&row)[kConsoleColumns]) {
  for (ConsoleCell& cell : row) cell = {' ', g_screen.foreground, g_screen.background};
}

// The terminal may have more rows than ours, so rather than letting it scroll we draw the
// scrolled screen again; a normal run never scrolls.
void ScrollUp() {
  std::memmove(&g_screen.cells[0], &g_screen.cells[1],
               sizeof(g_screen.cells[0]) * (kConsoleRows - 1));
  FillRow(g_screen.cells[kConsoleRows - 1]);
  if (g_terminal.on) RepaintTerminal();
}

void AdvanceRow() {
  g_screen.cursor_column = 1;
  if (g_screen.cursor_row < kConsoleRows) {
    ++g_screen.cursor_row;
  } else {
    ScrollUp();
  }
}

void PutCell(uint8_t ch) {
  int column = g_screen.cursor_column;
  int row = g_screen.cursor_row;
  g_screen.cells[row - 1][column - 1] = {ch, g_screen.foreground, g_screen.background};
  if (g_terminal.on) ShowCell(column, row);
  if (column < kConsoleColumns) {
    ++g_screen.cursor_column;
  } else {
    AdvanceRow();
  }
}

}  // namespace

void ConsoleStart() {
  static bool flush_registered = false;
  if (!flush_registered) flush_registered = std::atexit(FlushAtExit) == 0;
  FlushTerminal();
  g_screen = ConsoleScreen{};
  g_screen.foreground = kStartForeground;
  g_screen.background = kStartBackground;
  for (auto& row : g_screen.cells) FillRow(row);
  if (g_choice == TerminalChoice::kFromStdout) {
    g_terminal.on = StdoutIsTerminal();
  } else {
    g_terminal.on = g_choice == TerminalChoice::kOn;
  }
  ForgetTerminalState();
}

void ConsoleClear() {
  for (auto& row : g_screen.cells) FillRow(row);
  g_screen.cursor_column = 1;
  g_screen.cursor_row = 1;
  if (!g_terminal.on) return;
  // Erasing the display takes the colours in force, so they go first.
  EmitAttribute(g_screen.foreground, g_screen.background);
  g_terminal.pending += "\x1b[2J\x1b[H";
  g_terminal.row = 1;
  g_terminal.column = 1;
  FlushTerminal();
}

void ConsoleGotoXY(int column, int row) {
  if (column < 1 || column > kConsoleColumns || row < 1 || row > kConsoleRows) return;
  g_screen.cursor_column = column;
  g_screen.cursor_row = row;
}

void ConsoleSetForeground(uint8_t color) { g_screen.foreground = color & 0x0F; }

void ConsoleSetBackground(uint8_t color) { g_screen.background = color & 0x07; }

void ConsoleWrite(std::string_view cp437) {
  for (char c : cp437) PutCell(static_cast<uint8_t>(c));
  FlushTerminalIfFull();
}

void ConsoleWriteNumber(int64_t value, int width) { ConsoleWrite(DecimalText(value, width)); }

void ConsoleLineEnd() {
  AdvanceRow();
  FlushTerminalIfFull();
}

void ConsoleRestore() {
  g_screen.foreground = kStartForeground;
  g_screen.background = kStartBackground;
  if (!g_terminal.on) return;
  g_terminal.pending += "\x1b[0m";
  g_terminal.attribute = Attribute(kStartForeground, kStartBackground);
  FlushTerminal();
}

void ConsoleFlush() { FlushTerminal(); }

const ConsoleScreen& CurrentScreen() { return g_screen; }

void SetConsoleTerminalOutput(bool on) {
  FlushTerminal();
  g_choice = on ? TerminalChoice::kOn : TerminalChoice::kOff;
  g_terminal.on = on;
  ForgetTerminalState();
}
