/*
 * Pins down where short strings are cut, which bytes upper-casing changes, what counts as equal,
 * and how DecimalText pads numbers.
 */
#include "common/short_string.h"

#include <gtest/gtest.h>

#include "common/decimal_text.h"

namespace quorveln {

namespace {

TEST(ShortStringTest, AssignmentKeepsTheFirstCapacityBytes) {
  ShortString<3> s;
  Assign(s, "abcdef");
  EXPECT_EQ(s.view(), "abc");
  // Assigning empty text must reset the length, or the old "abc" would still show.
  Assign(s, "");
  EXPECT_EQ(s.view(), "");
}

TEST(ShortStringTest, ConcatenationKeepsAtMost255Bytes) {
  std::string long_text(200, 'x');
  std::string joined = Concat({long_text, std::string(100, 'y')});
  EXPECT_EQ(joined.size(), 255u);
  // The 200 x bytes leave room for 55 of the 100 y bytes.
  EXPECT_EQ(joined.substr(200), std::string(55, 'y'));
}

TEST(ShortStringTest, UpperCasingTouchesOnlyAsciiLetters) {
  // The brace and the backquote are the ASCII neighbours of z and a, so they catch an off-by-one
  // in the range test.
  auto s = MakeShortString<20>(std::string("c:\\bbs\x84z{") + "`");
  UpperCase(s);
  EXPECT_EQ(s.view(), std::string("C:\\BBS\x84Z{") + "`");
}

TEST(ShortStringTest, EqualityIsByteForByteAndCaseSensitive) {
  EXPECT_TRUE(Equal(MakeShortString<5>("NONE"), MakeShortString<15>("NONE")));
  EXPECT_FALSE(Equal(MakeShortString<5>("NONE"), MakeShortString<15>("None")));
  EXPECT_FALSE(Equal(MakeShortString<5>("NONE"), MakeShortString<15>("NONE ")));
}

TEST(DecimalTextTest, RightJustifiesWithoutCutting) {
  EXPECT_EQ(DecimalText(42), "42");
  EXPECT_EQ(DecimalText(-7, 4), "  -7");
  // Eight digits in a width of 7 come out whole: the width is a minimum.
  EXPECT_EQ(DecimalText(12345678, 7), "12345678");
  EXPECT_EQ(DecimalText(0, 5), "    0");
  // The magnitude of this value does not fit in int64_t, so plain negation would overflow.
  EXPECT_EQ(DecimalText(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(DecimalText(INT64_MAX, 21), "  9223372036854775807");
}

}  // namespace

}  // namespace quorveln
