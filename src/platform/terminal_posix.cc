// Standard output as an ANSI terminal. The bytes are collected and written when the console
// flushes, or when a screenful has built up.

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/ansi_cells.h"
#include "platform/terminal.h"

namespace quorveln {

namespace {

// Large enough that a whole screen is written in a couple of writes.
constexpr size_t kFlushThreshold = 4096;

AnsiTerminal g_terminal;

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool FlushIfFull() { return g_terminal.pending.size() < kFlushThreshold || FlushTerminal(); }

}  // namespace

bool OpenTerminal() {
  g_terminal = AnsiTerminal{};
  return isatty(STDOUT_FILENO) == 1;
}

bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count) {
  AppendAnsiCells(g_terminal, column, row, cells, count);
  return FlushIfFull();
}

bool ClearTerminal(uint8_t attribute) {
  AppendAnsiClear(g_terminal, attribute);
  return FlushIfFull();
}

bool RestoreTerminal() {
  AppendAnsiRestore(g_terminal);
  return FlushIfFull();
}

bool PlaceTerminalCursor(int column, int row) {
  AppendAnsiCursor(g_terminal, column, row);
  return FlushIfFull();
}

bool FlushTerminal() {
  // Whatever a failed write left is dropped: the console draws nothing more after that.
  bool written = WriteAll(g_terminal.pending);
  g_terminal.pending.clear();
  return written;
}

}  // namespace quorveln
