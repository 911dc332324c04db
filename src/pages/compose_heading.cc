#include "pages/compose_heading.h"

#include <string>

#include "common/cp437.h"

namespace quorveln {

namespace {

constexpr int kEmptiedLines = 11;
// Texts are centred in 76 columns: the screen's 80 minus the two sides of the box and of the
// page frame. For the odd widths the texts are padded to, the box's middle column is always 39.
constexpr int kCentringWidth = 76;

// Adds one space on each side, cut to capacity like every other assignment to the text.
void Widen(ShortString<50>& text) { Assign(text, Concat({" "sv, text.view(), " "sv})); }

void MakeOddLength(ShortString<50>& text) {
  if (text.length % 2 == 0) Assign(text, Concat({text.view(), " "sv}));
}

// The line of the heading box's side, the title colour between.
std::string BoxSideLine(int indent, const ColorSlots& colors, std::string_view text) {
  std::string line(static_cast<size_t>(indent), ' ');
  AddColorCode(line, colors.back_color, colors.frame_color);
  line += kBoxSide;
  AddColorCode(line, colors.back_color, colors.title_color);
  line += text;
  AddColorCode(line, colors.back_color, colors.frame_color);
  line += kBoxSide;
  line += colors.line_end_code.view();
  return line;
}

}  // namespace

HeadingLayout ComposeHeading(DisplayLines& lines, const ColorSlots& colors, ShortString<50>* name,
                             ShortString<50>* title) {
  for (int i = 1; i <= kEmptiedLines; ++i) Assign(lines.line[i], ""sv);

  MakeOddLength(*name);
  MakeOddLength(*title);
  // Each widening adds two spaces or reaches the capacity of 50, so both loops end.
  while (name->length < title->length) Widen(*name);
  while (title->length < name->length) Widen(*title);
  Widen(*name);
  Widen(*title);

  int width = name->length;
  int indent = (kCentringWidth - width) / 2;
  std::string top("@CLS@@NOPAUSE@"sv);
  top.append(static_cast<size_t>(indent), ' ');
  AddColorCode(top, colors.back_color, colors.frame_color);
  top += kBoxTopLeft;
  top.append(static_cast<size_t>(width), kBoxDoubleLine);
  top += kBoxTopRight;
  top += colors.line_end_code.view();
  Assign(lines.line[1], top);
  Assign(lines.line[2], BoxSideLine(indent, colors, name->view()));
  Assign(lines.line[kHeadingLastLine], BoxSideLine(indent, colors, title->view()));
  return HeadingLayout{static_cast<uint8_t>(indent), static_cast<uint8_t>(width)};
}

}  // namespace quorveln
