#pragma once
// The screen the console is shown on, as cells: the small part of the console that needs the
// operating system. The console keeps its own 80 by 25 cells and passes on the ones that
// changed; each system draws them its own way (a Unix terminal with escape sequences, the
// Windows console's screen buffer, the PC's text screen). Rows and columns count from 1.

#include <cstdint>

namespace quorveln {

struct TerminalCell {
  uint8_t ch = ' ';          // CP437 byte
  uint8_t attribute = 0x07;  // PC attribute: foreground | background << 4
};

/// Returns whether there is a screen to draw on, that is, whether standard output is a terminal
/// or a console. Called once at the start of the run; it also discards whatever an earlier run
/// left drawn.
bool OpenTerminal();
/// Shows `count` cells of one row, starting at (column, row). Returns false if the screen
/// refused them; the console then draws nothing more this run.
[[nodiscard]] bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count);
/// Fills the whole screen with blanks in `attribute`; the cursor goes to (1, 1).
[[nodiscard]] bool ClearTerminal(uint8_t attribute);
/// Restores the colours in use at the start (on a Unix terminal, its own default colours).
[[nodiscard]] bool RestoreTerminal();
/// Writes out whatever the system has buffered.
[[nodiscard]] bool FlushTerminal();
/// Puts the cursor on (column, row), where whatever is written to the screen as text next (a
/// message on standard output or standard error) begins.
[[nodiscard]] bool PlaceTerminalCursor(int column, int row);

/// The same six calls as a table, so that a test can give the console its own screen (see
/// ConsoleStart in console.h).
struct TerminalCalls {
  bool (*open)();
  bool (*draw_cells)(int column, int row, const TerminalCell* cells, int count);
  bool (*clear)(uint8_t attribute);
  bool (*restore)();
  bool (*flush)();
  bool (*place_cursor)(int column, int row);
};

/// The system's own screen: the six calls above.
inline constexpr TerminalCalls kSystemTerminal = {OpenTerminal,  DrawTerminalCells,
                                                  ClearTerminal, RestoreTerminal,
                                                  FlushTerminal, PlaceTerminalCursor};

}  // namespace quorveln
