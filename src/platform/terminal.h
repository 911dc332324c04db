#pragma once
// The screen the console is shown on, as cells: the small part of the console that needs the
// operating system. The console keeps its own 80 by 25 cells and hands over the ones that
// changed; each system draws them its own way (a Unix terminal with escape sequences, the
// Windows console's screen buffer, the PC's text screen). Rows and columns count from 1.

#include <cstdint>

namespace quorveln {

struct TerminalCell {
  uint8_t ch = ' ';          // CP437 byte
  uint8_t attribute = 0x07;  // PC attribute: foreground | background << 4
};

/// Whether there is a screen to draw on: standard output is a terminal or a console. Called once
/// at the start of the run; it also forgets whatever an earlier run left drawn.
bool OpenTerminal();
/// Shows `count` cells of one row, from (column, row) on. False: the screen refused them, and
/// the console draws nothing more this run.
[[nodiscard]] bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count);
/// Fills the whole screen with blanks in `attribute`; the cursor goes to (1, 1).
[[nodiscard]] bool ClearTerminal(uint8_t attribute);
/// Puts back the colours in force at start (a Unix terminal: its own default colours).
[[nodiscard]] bool RestoreTerminal();
/// Writes out whatever the system buffers.
[[nodiscard]] bool FlushTerminal();

/// The same five calls as a table, so that a test can put a screen of its own under the console
/// (see ConsoleStart in console.h).
struct TerminalCalls {
  bool (*open)();
  bool (*draw_cells)(int column, int row, const TerminalCell* cells, int count);
  bool (*clear)(uint8_t attribute);
  bool (*restore)();
  bool (*flush)();
};

/// The system's own screen: the five calls above.
inline constexpr TerminalCalls kSystemTerminal = {OpenTerminal, DrawTerminalCells, ClearTerminal,
                                                  RestoreTerminal, FlushTerminal};

}  // namespace quorveln
