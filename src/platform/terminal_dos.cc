// The PC's colour text screen, drawn on directly: each cell is a CP437 byte and its attribute,
// two bytes of video memory at B800h, row by row.

#include "dos_runtime/far_memory.h"
#include "platform/terminal.h"

namespace {

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr int kColumns = 80;
constexpr int kRows = 25;

uint16_t g_segment = kColourTextSegment;

uint16_t CellWord(uint8_t ch, uint8_t attribute) {
  return static_cast<uint16_t>(ch | attribute << 8);
}

uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>(((row - 1) * kColumns + (column - 1)) * 2);
}

// INT 10h AH=02h: the BIOS cursor of page 0, which is where DOS goes on writing.
void MoveCursor(int column, int row) {
  uint16_t ax = 0x0200;
  uint16_t bx = 0;
  uint16_t dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+d"(dx) : : "cc", "memory");
}

}  // namespace

bool OpenTerminal() {
  g_segment = kColourTextSegment;
  return true;
}

bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count) {
  uint16_t words[kColumns];
  if (count > kColumns - (column - 1)) count = kColumns - (column - 1);
  for (int i = 0; i < count; ++i) words[i] = CellWord(cells[i].ch, cells[i].attribute);
  CopyWordsToFar(g_segment, CellOffset(column, row), words, static_cast<uint16_t>(count));
  return true;
}

bool ClearTerminal(uint8_t attribute) {
  uint16_t words[kColumns];
  for (uint16_t& word : words) word = CellWord(' ', attribute);
  for (int row = 1; row <= kRows; ++row) {
    CopyWordsToFar(g_segment, CellOffset(1, row), words, kColumns);
  }
  MoveCursor(1, 1);
  return true;
}

// The screen has no colours in force of its own: each cell carries its attribute.
bool RestoreTerminal() { return true; }

// Video memory is the screen; nothing waits to be written.
bool FlushTerminal() { return true; }
