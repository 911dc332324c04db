#include "view/parse_display_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quorveln {

namespace {

// Writes events compactly: a row as [glyphs], a pause as <P>, a new screen as <S>, and {BF}
// wherever a cell's colours differ from those of the cell before it (light grey on black, 07,
// before the first). Glyph bytes outside printable ASCII appear as \xNN.
std::string Describe(const std::vector<ScreenEvent>& events) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  TextAttribute last = kDefaultAttribute;
  for (const ScreenEvent& event : events) {
    if (event.kind == ScreenEventKind::kPause) text += "<P>";
    if (event.kind == ScreenEventKind::kNewScreen) text += "<S>";
    if (event.kind != ScreenEventKind::kRow) continue;
    text += "[";
    for (const ScreenCell& cell : event.cells) {
      if (cell.attribute != last) {
        text += {'{', kHex[BackgroundOf(cell.attribute)], kHex[ForegroundOf(cell.attribute)], '}'};
        last = cell.attribute;
      }
      if (cell.glyph >= 0x20 && cell.glyph < 0x7F) {
        text += static_cast<char>(cell.glyph);
      } else {
        text += {'\\', 'x', kHex[cell.glyph >> 4], kHex[cell.glyph & 15]};
      }
    }
    text += "]";
  }
  return text;
}

struct ParseCase {
  const char* bytes;
  const char* expected;
};

void ExpectParses(const ParseCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(Describe(ParseDisplayText(cases[i].bytes)), cases[i].expected)
        << "input: " << cases[i].bytes;
  }
}

TEST(ParseDisplayTextTest, LineEnds) {
  const ParseCase cases[] = {
      {"", ""},
      {"abc", "[abc]"},
      {"abc\r\n", "[abc]"},
      {"\r\n\r\n", "[][]"},
      {"a\r\nb\rc\nd", "[a][b][c][d]"},
      {"a\n\rb", "[a][][b]"},
      {"a\r\r\nb", "[a][][b]"},
  };
  ExpectParses(cases, std::size(cases));
}

TEST(ParseDisplayTextTest, ColorCodesInEitherCase) {
  const ParseCase cases[] = {
      {"@0C@x@4E@y", "[{0C}x{4E}y]"},
      {"@4e@y@0c@x", "[{4E}y{0C}x]"},
      {"@aB@z@F0@w", "[{AB}z{F0}w]"},
      // Colours carry over line ends and a cleared screen; a code on its own shows no row.
      {"@4E@a\r\nb@CLS@c\r\n@03@", "[{4E}a][b]<S>[c]"},
  };
  ExpectParses(cases, std::size(cases));
}

TEST(ParseDisplayTextTest, HostWords) {
  const ParseCase cases[] = {
      {"@CLS@@NOPAUSE@top\r\n", "<S>[top]"},
      {"@cls@top", "<S>[top]"},
      {"a@CLS@b", "[a]<S>[b]"},
      {"@CLS@\r\nsecond", "<S>[][second]"},
      // The pause marker replaces its line; text around it gets rows of its own.
      {"@PAUSE@\r\nnext\r\n", "<P>[next]"},
      {"@pause@\r\n\r\n", "<P>[]"},
      {"a@PAUSE@b\r\n", "[a]<P>[b]"},
      {"@PAUSE@@03@\r\nx", "<P>[{03}x]"},
      {"@NOPAUSE@\r\n", "[]"},
      {"a@NoPause@b", "[ab]"},
  };
  ExpectParses(cases, std::size(cases));
}

TEST(ParseDisplayTextTest, OtherAtSignsShowAsText) {
  const ParseCase cases[] = {
      {"@HELLO@", "[@HELLO@]"},
      {"mail@host", "[mail@host]"},
      {"@", "[@]"},
      {"@@", "[@@]"},
      {"@0G@", "[@0G@]"},
      {"@0C", "[@0C]"},
      {"@PAUSE", "[@PAUSE]"},
      {"@NOPAUSEX@", "[@NOPAUSEX@]"},
      {"@CLS", "[@CLS]"},
      // An "@" that does not start a code leaves the next one free to start a real one.
      {"@X@0C@y", "[@X{0C}y]"},
      {"@@0C@y", "[@{0C}y]"},
      {"@PAU@CLS@x", "[@PAU]<S>[x]"},
      // A line end cuts off a code.
      {"@0C\r\n@PAUS\r\n@4", "[@0C][@PAUS][@4]"},
      {"@\r\n", "[@]"},
  };
  ExpectParses(cases, std::size(cases));
}

TEST(ParseDisplayTextTest, ControlBytesAreGlyphs) {
  std::string bytes(
      "a\0\x1b\x1a\x07\x7f\xff"
      "b",
      8);
  EXPECT_EQ(Describe(ParseDisplayText(bytes)), "[a\\x00\\x1B\\x1A\\x07\\x7F\\xFFb]");
}

TEST(ParseDisplayTextTest, LongLinesWrapAtEightyColumns) {
  std::string x79(79, 'x');
  std::string x80(80, 'x');
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {x80 + "\r\nb", "[" + x80 + "][b]"},
      {x80 + "y\r\nb", "[" + x80 + "][y][b]"},
      {x80 + x80 + "\r\n", "[" + x80 + "][" + x80 + "]"},
      // Codes take up no column.
      {"@0C@" + x79 + "@4E@y@03@\r\n", "[{0C}" + x79 + "{4E}y]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ParseDisplayText(c.bytes)), c.expected);
}

TEST(ParseDisplayTextTest, AnySplitIntoPiecesParsesAlike) {
  const std::string bytes =
      "@CLS@@NOPAUSE@ @0C@\xD5\xCD@03@\r\n@X@4e@ 42@0c@\xB3\r@PAUSE@\r\n@pau\n@NOPAUSE@"
      "@CLS@\r\n@HELLO@@0";
  const std::vector<ScreenEvent> whole = ParseDisplayText(bytes);
  for (size_t split = 0; split <= bytes.size(); ++split) {
    DisplayParser parser;
    std::vector<ScreenEvent> events;
    FeedDisplayBytes(std::string_view(bytes).substr(0, split), &parser, &events);
    FeedDisplayBytes(std::string_view(bytes).substr(split), &parser, &events);
    FinishDisplayBytes(&parser, &events);
    EXPECT_EQ(Describe(events), Describe(whole)) << "split at " << split;
  }
  DisplayParser parser;
  std::vector<ScreenEvent> events;
  for (char c : bytes) FeedDisplayBytes(std::string_view(&c, 1), &parser, &events);
  FinishDisplayBytes(&parser, &events);
  EXPECT_EQ(events, whole);
}

}  // namespace

}  // namespace quorveln
