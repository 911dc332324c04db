/*
 * Draws a double-line box sized to the longer of the title and the credit line, then writes both
 * texts over its blank interior. The frame has to come first, because its side rows fill the
 * inside with spaces. Only the foreground changes between the two steps, so the texts keep the
 * box's background.
 */
#include "console/show_banner.h"

#include "common/product.h"

#include <algorithm>

#include "common/cp437.h"
#include "common/short_string.h"
#include "console/console.h"

namespace quorveln {

namespace {

constexpr int kBannerRows = 4;

// Returns the column for a text of `length` characters. The +2 puts the longer of the two texts
// one blank column inside the frame, and centres the shorter one by the same rule.
int TextColumn(int length) { return (kConsoleColumns - (length + 2)) / 2 + 2; }

// Each row is positioned explicitly, so the line end here does not decide where the next one goes.
void DrawRow(Console& console, int column, int row, char left, char fill, char right,
             int inner_width) {
  ConsoleGotoXY(console, column, row);
  ConsoleWriteBoxRow(console, left, fill, right, inner_width);
  ConsoleLineEnd(console);
}

}  // namespace

std::string BannerCreditLine(std::string_view year) {
  return Concat({"Copyright (c) "sv, year, ", "sv, kMakerName});
}

void ShowBanner(Console& console, uint8_t background, uint8_t frame_color, uint8_t text_color,
                std::string_view title, std::string_view year) {
  ConsoleSetForeground(console, frame_color);
  ConsoleSetBackground(console, background);
  std::string credit = BannerCreditLine(year);
  int title_length = static_cast<int>(title.size());
  int credit_length = static_cast<int>(credit.size());
  int inner_width = std::max(title_length, credit_length) + 2;
  // With a 40-character credit and a shorter title, inner_width is 42 and left is 19: the frame
  // covers columns 19 to 62 and the credit starts at column 21.
  int left = (kConsoleColumns - inner_width) / 2;

  DrawRow(console, left, 1, kBoxTopLeft, kBoxDoubleLine, kBoxTopRight, inner_width);
  for (int row = 2; row < kBannerRows; ++row) {
    DrawRow(console, left, row, kBoxSide, ' ', kBoxSide, inner_width);
  }
  DrawRow(console, left, kBannerRows, kBoxBottomLeft, kBoxDoubleLine, kBoxBottomRight, inner_width);

  ConsoleSetForeground(console, text_color);
  ConsoleGotoXY(console, TextColumn(title_length), 2);
  ConsoleWrite(console, title);
  ConsoleGotoXY(console, TextColumn(credit_length), 3);
  ConsoleWrite(console, credit);
  // The credit leaves the cursor on row 3; two line ends take it past the bottom border to row 5.
  ConsoleLineEnd(console);
  ConsoleLineEnd(console);
  ConsoleRestore(console);
}

}  // namespace quorveln
