#include "view/render_ansi.h"

#include <gtest/gtest.h>

#include <string>

#include "view/render_display_text.h"

namespace quorveln {

namespace {

TEST(RenderAnsiTest, ColorEscapesFollowThePcPalette) {
  struct Case {
    TextAttribute attribute;
    const char* escape;
  };
  // The PC numbers blue as 1 and red as 4; the terminal numbers red as 1 and blue as 4.
  const Case cases[] = {
      {0x07, "\x1b[37;40m"},   // light grey on black
      {0x4E, "\x1b[93;41m"},   // yellow on red: a bar cell
      {0x08, "\x1b[90;40m"},   // dark grey: a gridline
      {0x0C, "\x1b[91;40m"},   // light red: the frame
      {0x13, "\x1b[36;44m"},   // cyan on blue
      {0x61, "\x1b[34;43m"},   // blue on brown
      {0x25, "\x1b[35;42m"},   // magenta on green
      {0xF0, "\x1b[30;107m"},  // black on white
      {0x9B, "\x1b[96;104m"},  // light cyan on light blue
      {0xDA, "\x1b[92;105m"},  // light green on light magenta
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiColorEscape(c.attribute), c.escape) << int{c.attribute};
  }
}

TEST(RenderAnsiTest, GraphCellsGetTheirColorsAndEachRowEndsReset) {
  // Part of a bar-area line: frame side, gridline, side, bar cell, side.
  const std::string display =
      "@0C@\xB3@08@\xC4\xC4\xC4\xC4\xC4@0C@\xB3@4E@    250@0C@\xB3@03@\r\n"
      "@PAUSE@\r\n"
      "plain\r\n";
  EXPECT_EQ(RenderDisplayText(ViewFormat::kAnsi, "t", display),
            "\x1b[91;40m│\x1b[90;40m─────\x1b[91;40m│\x1b[93;41m    250\x1b[91;40m│\x1b[0m\n"
            "\x1b[2m[pause]\x1b[0m\n"
            "\x1b[36;40mplain\x1b[0m\n");
}

}  // namespace

}  // namespace quorveln
