// Standard output as a Windows console. The cells are written directly into the console's screen
// buffer: its attributes are the same as the PC's (blue in bit 0, intensity in bit 3, the
// background in the high nibble), and each CP437 glyph is written as its Unicode character.
// Nothing is written as text, so neither the console's mode nor its code page matters, and
// neither is changed; every console since NT draws the cells the same way.
//
// Our (1, 1) is the top left of the console's window when the run starts: a buffer taller than
// its window keeps the user's earlier lines above, and the screen is drawn where the user is
// looking.

#include <windows.h>

#include "common/cp437_unicode.h"
#include "platform/terminal.h"

namespace quorveln {

namespace {

constexpr int kColumns = 80;

struct Console {
  HANDLE out = INVALID_HANDLE_VALUE;
  SHORT left = 0;  // buffer cell of our column 1 and row 1
  SHORT top = 0;
};

Console g_console;

bool BufferSize(COORD* size) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(g_console.out, &info) == 0) return false;
  *size = info.dwSize;
  return true;
}

// The console's cursor follows the drawing, as on the text screen, so that whatever is written
// to the console after us starts after the last cell drawn instead of over the screen.
bool PlaceCursor(int x, int y, COORD size) {
  if (x >= size.X) {
    x = 0;
    ++y;
  }
  if (y >= size.Y) return true;
  return SetConsoleCursorPosition(g_console.out,
                                  COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}) != 0;
}

}  // namespace

bool OpenTerminal() {
  g_console = Console{};
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetConsoleMode(out, &mode) == 0 ||
      GetConsoleScreenBufferInfo(out, &info) == 0) {
    return false;
  }
  g_console.out = out;
  g_console.left = info.srWindow.Left;
  g_console.top = info.srWindow.Top;
  return true;
}

bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count) {
  COORD size;
  if (!BufferSize(&size)) return false;
  int x = g_console.left + column - 1;
  int y = g_console.top + row - 1;
  // A buffer smaller than our screen shows only what fits, as a small window would.
  if (count > size.X - x) count = size.X - x;
  if (count > kColumns) count = kColumns;
  if (y >= size.Y || count <= 0) return true;
  CHAR_INFO glyphs[kColumns];
  for (int i = 0; i < count; ++i) {
    glyphs[i].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cells[i].ch));
    glyphs[i].Attributes = cells[i].attribute;
  }
  SMALL_RECT region = {static_cast<SHORT>(x), static_cast<SHORT>(y),
                       static_cast<SHORT>(x + count - 1), static_cast<SHORT>(y)};
  if (WriteConsoleOutputW(g_console.out, glyphs, COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                          &region) == 0) {
    return false;
  }
  return PlaceCursor(x + count, y, size);
}

bool ClearTerminal(uint8_t attribute) {
  COORD size;
  if (!BufferSize(&size)) return false;
  DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
  DWORD done = 0;
  if (FillConsoleOutputCharacterW(g_console.out, L' ', cells, COORD{0, 0}, &done) == 0 ||
      FillConsoleOutputAttribute(g_console.out, attribute, cells, COORD{0, 0}, &done) == 0) {
    return false;
  }
  return PlaceCursor(g_console.left, g_console.top, size);
}

// Each cell has its own attribute, so the console's text colours are never changed and there is
// nothing to restore.
bool RestoreTerminal() { return true; }

bool PlaceTerminalCursor(int column, int row) {
  COORD size;
  if (!BufferSize(&size)) return false;
  return PlaceCursor(g_console.left + column - 1, g_console.top + row - 1, size);
}

// Each drawing call already writes to the buffer, so there is nothing to flush.
bool FlushTerminal() { return true; }

}  // namespace quorveln
