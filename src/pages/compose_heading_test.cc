/*
 * Compares what ComposeHeading returns and writes with values spelled out by hand. A table runs
 * the padding from two empty texts up to the 50-character limit, and the other tests look at the
 * exact bytes of the three box lines, at how far old lines are emptied, and at where the colour
 * codes come from. ComposeHeading pads its two strings in place, so each call gets newly made
 * ones. The box characters are written as CP437 bytes, such as \xD5 for the top left corner.
 */
#include "pages/compose_heading.h"

#include <string>

#include <gtest/gtest.h>

namespace quorveln {

namespace {

std::string Spaces(int count) { return std::string(static_cast<size_t>(count), ' '); }

// The last four fields are the expected results. Both padded texts are `width` long, and `indent`
// is (76 - width) / 2 rounded down: width 19 gives 28, width 43 gives 16.
struct PaddingCase {
  const char* label;
  std::string name;
  std::string title;
  std::string padded_name;
  std::string padded_title;
  int indent;
  int width;
};

// 17 characters, already odd, so one space on each side makes 19; a name of up to 17 characters
// leaves that width unchanged.
const std::string kTitle = "System Statistics";
const std::string kName40 = "A VERY LONG BBS NAME THAT GOES ON AND ON";
const std::string kName49 = "FORTY-NINE CHARACTERS OF BOARD NAME, FULL STOP.!X";
const std::string kName50 = "FIFTY CHARACTERS OF BOARD NAME, AND ONE MORE TO GO";

TEST(ComposeHeadingTest, PadsBothTextsToOneCentredWidth) {
  // The expected padding below relies on these lengths, so a miscounted constant stops the test
  // here.
  ASSERT_EQ(kName40.size(), 40u);
  ASSERT_EQ(kName49.size(), 49u);
  ASSERT_EQ(kName50.size(), 50u);
  const PaddingCase cases[] = {
      {"both empty", "", "", "   ", "   ", 36, 3},
      {"shorter name", "THE BOARD", kTitle, Spaces(5) + "THE BOARD" + Spaces(5), " " + kTitle + " ",
       28, 19},
      {"empty name", "", kTitle, Spaces(19), " " + kTitle + " ", 28, 19},
      {"even length", "AB", kTitle, Spaces(8) + "AB" + Spaces(9), " " + kTitle + " ", 28, 19},
      {"longer name", kName40, kTitle, " " + kName40 + "  ", Spaces(13) + kTitle + Spaces(13), 16,
       43},
      // The last widening makes both texts 51 long, so the right-hand space is cut off.
      {"49 characters", kName49, kTitle, " " + kName49, Spaces(17) + kTitle + Spaces(16), 13, 50},
      // At 52 the cut removes the right-hand space and the text's own last character.
      {"50 characters", kName50, kTitle, " " + kName50.substr(0, 49),
       Spaces(18) + kTitle + Spaces(15), 13, 50},
  };
  for (const PaddingCase& c : cases) {
    SCOPED_TRACE(c.label);
    DisplayLines lines;
    ShortString<50> name = MakeShortString<50>(c.name);
    ShortString<50> title = MakeShortString<50>(c.title);
    HeadingLayout layout = ComposeHeading(lines, DefaultColorSlots(), &name, &title);
    EXPECT_EQ(name.view(), c.padded_name);
    EXPECT_EQ(title.view(), c.padded_title);
    EXPECT_EQ(layout.indent, c.indent);
    EXPECT_EQ(layout.width, c.width);
  }
}

TEST(ComposeHeadingTest, WritesTheBoxIntoLinesOneToThree) {
  DisplayLines lines;
  ShortString<50> name = MakeShortString<50>("THE BOARD");
  ShortString<50> title = MakeShortString<50>(kTitle);
  ComposeHeading(lines, DefaultColorSlots(), &name, &title);

  std::string indent = Spaces(28);
  EXPECT_EQ(lines.line[1].view(),
            "@CLS@@NOPAUSE@" + indent + "@0C@\xD5" + std::string(19, '\xCD') + "\xB8@03@");
  EXPECT_EQ(lines.line[2].view(),
            indent + "@0C@\xB3@07@" + Spaces(5) + "THE BOARD" + Spaces(5) + "@0C@\xB3@03@");
  EXPECT_EQ(lines.line[3].view(), indent + "@0C@\xB3@07@ System Statistics @0C@\xB3@03@");
  // 14 characters of "@CLS@@NOPAUSE@", 28 of indent, 4 of frame code, 21 of box and 4 of line end
  // code make 71.
  EXPECT_EQ(lines.line[1].length, 71);
  EXPECT_EQ(lines.line[2].length, 65);
  EXPECT_EQ(lines.line[3].length, 65);
}

TEST(ComposeHeadingTest, EmptiesLinesUpToElevenAndNoFurther) {
  DisplayLines lines;
  for (int i = 1; i <= kDisplayLineCount; ++i) Assign(lines.line[i], "earlier page");
  ShortString<50> name;
  ShortString<50> title;
  ComposeHeading(lines, DefaultColorSlots(), &name, &title);
  for (int i = 4; i <= 11; ++i) EXPECT_EQ(lines.line[i].length, 0) << "line " << i;
  for (int i = 12; i <= kDisplayLineCount; ++i) {
    EXPECT_EQ(lines.line[i].view(), "earlier page") << "line " << i;
  }
}

TEST(ComposeHeadingTest, TakesFrameTitleAndLineEndFromTheSlots) {
  ColorSlots colors = DefaultColorSlots();
  colors.back_color = '1';
  colors.frame_color = 'B';
  colors.title_color = 'e';  // copied as it stands, never checked
  Assign(colors.line_end_code, "@07@");
  DisplayLines lines;
  ShortString<50> name = MakeShortString<50>("X");
  ShortString<50> title = MakeShortString<50>("Y");
  ComposeHeading(lines, colors, &name, &title);

  // One-letter texts are padded to width 3, and (76 - 3) / 2 rounds down to 36.
  std::string indent = Spaces(36);
  EXPECT_EQ(lines.line[1].view(), "@CLS@@NOPAUSE@" + indent + "@1B@\xD5\xCD\xCD\xCD\xB8@07@");
  EXPECT_EQ(lines.line[2].view(), indent + "@1B@\xB3@1e@ X @1B@\xB3@07@");
  EXPECT_EQ(lines.line[3].view(), indent + "@1B@\xB3@1e@ Y @1B@\xB3@07@");
}

}  // namespace

}  // namespace quorveln
