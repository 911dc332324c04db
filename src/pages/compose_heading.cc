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
void Widen(ShortString<50>& text) {
  ShortString<50> widened;
  Append(widened, ' ');
  Append(widened, text.view());
  Append(widened, ' ');
  text = widened;
}

void MakeOddLength(ShortString<50>& text) {
  if (text.length % 2 == 0) Append(text, ' ');
}

// The line of the heading box's side, the title colour between, built in place.
void ComposeBoxSideLine(TextLine& line, int indent, const ColorSlots& colors,
                        std::string_view text) {
  AppendRun(line, indent, ' ');
  AddColorCode(line, colors.back_color, colors.frame_color);
  Append(line, kBoxSide);
  AddColorCode(line, colors.back_color, colors.title_color);
  Append(line, text);
  AddColorCode(line, colors.back_color, colors.frame_color);
  Append(line, kBoxSide);
  Append(line, colors.line_end_code.view());
}

}  // namespace

HeadingLayout ComposeHeading(DisplayLines& lines, const ColorSlots& colors, ShortString<50>* name,
                             ShortString<50>* title) {
  for (int i = 1; i <= kEmptiedLines; ++i) lines.line[i].length = 0;

  MakeOddLength(*name);
  MakeOddLength(*title);
  // Each widening adds two spaces or reaches the capacity of 50, so both loops end.
  while (name->length < title->length) Widen(*name);
  while (title->length < name->length) Widen(*title);
  Widen(*name);
  Widen(*title);

  int width = name->length;
  int indent = (kCentringWidth - width) / 2;
  TextLine& top = lines.line[1];
  Append(top, "@CLS@@NOPAUSE@"sv);
  AppendRun(top, indent, ' ');
  AddColorCode(top, colors.back_color, colors.frame_color);
  Append(top, kBoxTopLeft);
  AppendRun(top, width, kBoxDoubleLine);
  Append(top, kBoxTopRight);
  Append(top, colors.line_end_code.view());
  ComposeBoxSideLine(lines.line[2], indent, colors, name->view());
  ComposeBoxSideLine(lines.line[kHeadingLastLine], indent, colors, title->view());
  return HeadingLayout{static_cast<uint8_t>(indent), static_cast<uint8_t>(width)};
}

}  // namespace quorveln
