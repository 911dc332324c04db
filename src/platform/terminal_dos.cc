// Draws directly on the PC's text screen: each cell is a CP437 byte and its attribute, two
// bytes of video memory, row by row. The buffer is located once, at the start:
// - the video mode (INT 10h AH=0Fh) tells where the text screen is: B000h for the monochrome
//   mode 7, B800h for the colour text modes; in any other mode (graphics, 40 columns) nothing is
//   drawn;
// - a windowing multitasker gives each program its own buffer instead of the screen, and
//   returns its address when asked with INT 10h AH=FEh and ES:DI set to the assumed buffer
//   (without a multitasker, ES:DI come back unchanged);
// - some multitaskers copy that buffer to the window only when told to, with INT 10h AH=FFh,
//   ES:DI the first changed cell and CX the number of cells, so every draw ends with that call.

#include "dos_runtime/far_memory.h"
#include "platform/terminal.h"

namespace quorveln {

namespace {

constexpr uint16_t kColourTextSegment = 0xB800;
constexpr uint16_t kMonochromeTextSegment = 0xB000;
constexpr uint8_t kMonochromeTextMode = 7;
constexpr uint8_t kColourTextModes[] = {2, 3};  // 80 columns, grey and colour
constexpr uint8_t kModeNumberBits = 0x7F;       // bit 7: the mode was set without clearing
// The BIOS data area holds the offset of the page being displayed.
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kPageStartOffset = 0x4E;
constexpr int kColumns = 80;
constexpr int kRows = 25;

struct VideoBuffer {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

VideoBuffer g_buffer;
uint8_t g_page = 0;  // the display page on show, whose cursor we move

// Calls INT 10h with AX, CX and ES:DI; `*buffer` gets ES:DI as the handler left them.
void CallVideoWithBuffer(uint16_t ax, uint16_t cx, VideoBuffer* buffer) {
  uint16_t segment = buffer->segment;
  uint16_t offset = buffer->offset;
  asm volatile(
      "pushw %%es\n\tmovw %w[segment], %%es\n\tint $0x10\n\tmovw %%es, %w[segment]\n\tpopw %%es"
      : "+a"(ax), "+c"(cx), [segment] "+d"(segment), "+D"(offset)
      :
      : "bx", "si", "cc", "memory");
  *buffer = {segment, offset};
}

// Returns the segment of the text screen in the current video mode, or 0 if it is not an
// 80-column text mode; `*page` is set to the display page being shown.
uint16_t TextScreenSegment(uint8_t* page) {
  uint16_t ax = 0x0F00;
  uint16_t bx = 0;
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx) : : "cx", "dx", "si", "di", "cc", "memory");
  *page = static_cast<uint8_t>(bx >> 8);
  uint8_t columns = static_cast<uint8_t>(ax >> 8);
  uint8_t mode = static_cast<uint8_t>(ax & kModeNumberBits);
  if (columns != kColumns) return 0;
  if (mode == kMonochromeTextMode) return kMonochromeTextSegment;
  for (uint8_t colour_mode : kColourTextModes) {
    if (mode == colour_mode) return kColourTextSegment;
  }
  return 0;
}

void NotifyChange(uint16_t offset, uint16_t count) {
  VideoBuffer changed = {g_buffer.segment, offset};
  CallVideoWithBuffer(0xFF00, count, &changed);
}

uint16_t CellWord(uint8_t ch, uint8_t attribute) {
  return static_cast<uint16_t>(ch | attribute << 8);
}

uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>(g_buffer.offset + ((row - 1) * kColumns + (column - 1)) * 2);
}

// Moves the BIOS cursor of the displayed page with INT 10h AH=02h; DOS continues writing from
// there.
void MoveCursor(int column, int row) {
  uint16_t ax = 0x0200;
  uint16_t bx = static_cast<uint16_t>(g_page << 8);
  uint16_t dx = static_cast<uint16_t>((row - 1) << 8 | (column - 1));
  asm volatile("int $0x10" : "+a"(ax), "+b"(bx), "+d"(dx) : : "cc", "memory");
}

}  // namespace

bool OpenTerminal() {
  g_buffer = {};
  uint16_t segment = TextScreenSegment(&g_page);
  if (segment == 0) return false;
  g_buffer = {segment, PeekFarWord(kBiosDataSegment, kPageStartOffset)};
  CallVideoWithBuffer(0xFE00, 0, &g_buffer);
  return true;
}

bool DrawTerminalCells(int column, int row, const TerminalCell* cells, int count) {
  uint16_t words[kColumns];
  if (count > kColumns - (column - 1)) count = kColumns - (column - 1);
  if (count <= 0) return true;
  for (int i = 0; i < count; ++i) words[i] = CellWord(cells[i].ch, cells[i].attribute);
  uint16_t offset = CellOffset(column, row);
  CopyWordsToFar(g_buffer.segment, offset, words, static_cast<uint16_t>(count));
  NotifyChange(offset, static_cast<uint16_t>(count));
  // The cursor follows the drawing, as on a terminal, so that whatever DOS writes later (the
  // line of a run-time error) comes after the last cell drawn instead of over the banner.
  column += count;
  if (column > kColumns && row < kRows) {
    column = 1;
    ++row;
  }
  MoveCursor(column > kColumns ? kColumns : column, row);
  return true;
}

bool ClearTerminal(uint8_t attribute) {
  uint16_t words[kColumns];
  for (uint16_t& word : words) word = CellWord(' ', attribute);
  for (int row = 1; row <= kRows; ++row) {
    CopyWordsToFar(g_buffer.segment, CellOffset(1, row), words, kColumns);
  }
  NotifyChange(CellOffset(1, 1), kColumns * kRows);
  MoveCursor(1, 1);
  return true;
}

// The screen has no current colours of its own, because each cell has its own attribute.
bool RestoreTerminal() { return true; }

// Video memory is the screen, so nothing is waiting to be written.
bool FlushTerminal() { return true; }

bool PlaceTerminalCursor(int column, int row) {
  MoveCursor(column, row);
  return true;
}

}  // namespace quorveln
