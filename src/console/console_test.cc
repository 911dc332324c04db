/*
 * Checks the console's in-memory screen cell by cell, and the ANSI bytes it sends once drawing is
 * turned on. The fixture starts a console on a captured terminal: console calls append sequences
 * to `g_ansi`, and a flush moves its pending bytes into `g_sent`, which the tests read as `sent`.
 * Those two globals outlive a test, so starting the console and clearing `g_sent` both have to
 * happen before bytes are compared. A small terminal emulator replays the bytes to prove that the
 * user sees what the screen holds, and a second terminal, which refuses cells, shows that the
 * in-memory screen carries on without it.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/cp437_unicode.h"
#include "platform/ansi_cells.h"
#include "platform/terminal.h"

namespace quorveln {

namespace {

// An ANSI terminal whose bytes go into `g_sent` when the console flushes, just as the Unix one
// then writes them to standard output.
AnsiTerminal g_ansi;
std::string g_sent;

// The lambdas capture nothing, so what they record has to live at namespace scope, in `g_ansi` and
// `g_sent`.
const TerminalCalls kCapturedTerminal = {
    [] {
      // A new `AnsiTerminal` drops pending bytes and the remembered colours and cursor of the
      // previous run. `g_sent` is left alone here, so the fixture clears it itself.
      g_ansi = AnsiTerminal{};
      return false;
    },
    [](int column, int row, const TerminalCell* cells, int count) {
      AppendAnsiCells(g_ansi, column, row, cells, count);
      return true;
    },
    [](uint8_t attribute) {
      AppendAnsiClear(g_ansi, attribute);
      return true;
    },
    [] {
      AppendAnsiRestore(g_ansi);
      return true;
    },
    [] {
      // Bytes become visible to a test at this point and not when they are appended, which lets a
      // test tell a buffered write from a flushed one. Without the `clear` below, the next flush
      // would add the same bytes again.
      g_sent += g_ansi.pending;
      g_ansi.pending.clear();
      return true;
    },
    [](int column, int row) {
      AppendAnsiCursor(g_ansi, column, row);
      return true;
    },
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The string is shared by the whole program, so bytes left by an earlier test would otherwise
    // show up in this one.
    g_sent.clear();
    ConsoleStart(console, kCapturedTerminal, ConsoleOutput::kOff);
  }
  // Starts again from scratch, drawing on the terminal as on a real one.
  void StartOnTerminal() {
    ConsoleStart(console, kCapturedTerminal, ConsoleOutput::kOn);
    // Clearing after the start keeps anything sent while starting out of the expected strings.
    sent.clear();
  }
  // `row` counts from 1, as in ConsoleGotoXY, while the cells and the returned string count from
  // 0: column 78 is index 77 of the result.
  std::string RowText(int row) const {
    std::string text;
    for (const ConsoleCell& cell : console.screen.cells[row - 1]) {
      text += static_cast<char>(cell.ch);
    }
    return text;
  }
  const ConsoleCell& CellAt(int column, int row) const {
    return console.screen.cells[row - 1][column - 1];
  }
  void ExpectCursor(int column, int row) const {
    EXPECT_EQ(console.screen.cursor_column, column);
    EXPECT_EQ(console.screen.cursor_row, row);
  }
  Console console;
  // A reference, so `sent.clear()` in a test empties the global that the flush call appends to.
  std::string& sent = g_sent;
};

TEST_F(ConsoleTest, WritesInTheCurrentColoursAndWrapsPastColumn80) {
  ConsoleSetForeground(console, 14);
  ConsoleSetBackground(console, 1);
  // Columns 78, 79 and 80 take "ABC"; "D" goes to column 1 of row 4 and leaves the cursor at
  // column 2.
  ConsoleGotoXY(console, 78, 3);
  ConsoleWrite(console, "ABCD");
  EXPECT_EQ(RowText(3).substr(77), "ABC");
  EXPECT_EQ(RowText(4).substr(0, 2), "D ");
  ExpectCursor(2, 4);
  for (auto [column, row] : {std::pair{78, 3}, {80, 3}, {1, 4}}) {
    EXPECT_EQ(CellAt(column, row).foreground, 14);
    EXPECT_EQ(CellAt(column, row).background, 1);
  }
  // The neighbours just before and just after the text still have the starting colours, so the
  // write touched its own four cells and no others beside them.
  EXPECT_EQ(CellAt(77, 3).foreground, 7);
  EXPECT_EQ(CellAt(2, 4).background, 0);
}

TEST_F(ConsoleTest, LineEndAtTheBottomScrollsInABlankRowOfTheCurrentColours) {
  ConsoleWrite(console, "top");
  // "second" on row 2 is what must turn up on row 1 after the scroll, while "top" leaves the
  // screen.
  ConsoleGotoXY(console, 1, 2);
  ConsoleWrite(console, "second");
  ConsoleGotoXY(console, 1, 25);
  ConsoleWrite(console, "bottom");
  // Set after the three texts are written, so background 4 can come only from the row that scrolls
  // in. Row 24, moved up from 25, must keep its background of 0.
  ConsoleSetBackground(console, 4);
  ConsoleLineEnd(console);
  EXPECT_EQ(RowText(1).substr(0, 6), "second");
  EXPECT_EQ(RowText(24).substr(0, 6), "bottom");
  EXPECT_EQ(RowText(25), std::string(80, ' '));
  EXPECT_EQ(CellAt(1, 25).background, 4);
  EXPECT_EQ(CellAt(80, 25).background, 4);
  EXPECT_EQ(CellAt(1, 24).background, 0);
  ExpectCursor(1, 25);
}

TEST_F(ConsoleTest, WritingTheLastCellScrollsTheScreen) {
  ConsoleGotoXY(console, 80, 25);
  // "X" fills the last cell and ends up one row higher, at column 80 of row 24; "Y" then starts
  // the fresh bottom row.
  ConsoleWrite(console, "XY");
  EXPECT_EQ(CellAt(80, 24).ch, 'X');
  EXPECT_EQ(RowText(25).substr(0, 2), "Y ");
  ExpectCursor(2, 25);
}

TEST_F(ConsoleTest, ClearFillsWithTheCurrentColoursAndHomes) {
  ConsoleGotoXY(console, 40, 12);
  ConsoleWrite(console, "text");
  ConsoleSetForeground(console, 14);
  ConsoleSetBackground(console, 1);
  ConsoleClear(console);
  ExpectCursor(1, 1);
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      // The assertions below end the test at the first wrong cell, where expectations could report
      // up to 2000 of them.
      const ConsoleCell& cell = CellAt(column, row);
      ASSERT_EQ(cell.ch, ' ');
      ASSERT_EQ(cell.foreground, 14);
      ASSERT_EQ(cell.background, 1);
    }
  }
}

// The width is a minimum: 42 in width 5 gets three blanks in front, while -1234567 needs eight
// characters and is written whole in width 7.
TEST_F(ConsoleTest, NumbersAreRightJustifiedAndNeverCut) {
  struct Case {
    int64_t value;
    int width;
    const char* text;
  };
  const Case cases[] = {
      {42, 5, "   42"},
      {-42, 7, "    -42"},
      {0, 5, "    0"},
      {65535, 5, "65535"},
      {1234567, 7, "1234567"},
      {12345678, 7, "12345678"},
      {-1234567, 7, "-1234567"},
      {-2147483648LL, 7, "-2147483648"},
      {7, 0, "7"},
  };
  for (const Case& c : cases) {
    ConsoleClear(console);
    ConsoleGotoXY(console, 10, 5);
    ConsoleWriteNumber(console, c.value, c.width);
    std::string text = c.text;
    // One character more than the number is compared, so stray output after it would fail the
    // case.
    EXPECT_EQ(RowText(5).substr(9, text.size() + 1), text + " ") << c.value;
    // Column 9 stays blank even for a number wider than its field, which shows that it grows to
    // the right from column 10 and not to the left.
    EXPECT_EQ(CellAt(9, 5).ch, ' ') << c.value;
  }
}

TEST_F(ConsoleTest, MovesOffTheScreenAreIgnored) {
  // A position away from the edges tells an ignored move from a clamped one: clamping (81, 1)
  // would give (80, 1), not (5, 6).
  ConsoleGotoXY(console, 5, 6);
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
    ConsoleGotoXY(console, column, row);
    ExpectCursor(5, 6);
  }
  // The corner itself is still a valid target, so the limits are inclusive.
  ConsoleGotoXY(console, 80, 25);
  ExpectCursor(80, 25);
}

TEST_F(ConsoleTest, RestoreBringsBackLightGreyOnBlack) {
  ConsoleSetForeground(console, 14);
  ConsoleSetBackground(console, 5);
  ConsoleRestore(console);
  ConsoleWrite(console, "x");
  EXPECT_EQ(CellAt(1, 1).foreground, 7);
  EXPECT_EQ(CellAt(1, 1).background, 0);
}

TEST_F(ConsoleTest, NothingGoesToTheTerminalWhenItIsOff) {
  ConsoleClear(console);
  ConsoleSetForeground(console, 4);
  ConsoleGotoXY(console, 70, 25);
  // From column 70 eleven characters fit on row 25 and the other twelve wrap, so the scrolling
  // path runs with the terminal off too.
  ConsoleWrite(console, "scrolls past the bottom");
  ConsoleLineEnd(console);
  ConsoleRestore(console);
  ConsoleFlush(console);
  EXPECT_EQ(sent, "");
}

TEST_F(ConsoleTest, TerminalGetsBoxGlyphsAsUtf8OnceTheOperationEnds) {
  StartOnTerminal();
  ConsoleSetForeground(console, 8);
  ConsoleSetBackground(console, 1);
  ConsoleGotoXY(console, 19, 2);
  // These are code page 437 bytes, one per cell; they become the three-byte UTF-8 glyphs in the
  // expected string below.
  ConsoleWrite(console, "\xD5\xCD\xCD\xB8");
  ConsoleGotoXY(console, 19, 3);
  ConsoleWrite(console, "\xB3");
  EXPECT_EQ(sent, "") << "written before the operation ended";
  ConsoleRestore(console);
  // The colours are sent once, 8 as 90 and background 1 as 44. The second row needs just a cursor
  // move because its colours are the same, and the restore adds the final reset and flushes.
  EXPECT_EQ(sent, "\x1b[2;19H\x1b[90;44m╒══╕\x1b[3;19H│\x1b[0m");
}

TEST_F(ConsoleTest, PcColoursMapToTheirAnsiCodes) {
  // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then the bright ones.
  const char* const foreground_codes[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                            "90", "94", "92", "96", "91", "95", "93", "97"};
  const char* const background_codes[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  // Starting again for each colour puts the cursor back at (1, 1) and forgets the colours last
  // sent, so the full sequence is expected every time. Background 1 keeps colour 7 from matching
  // the starting attribute.
  for (int color = 0; color < 16; ++color) {
    StartOnTerminal();
    ConsoleSetForeground(console, static_cast<uint8_t>(color));
    ConsoleSetBackground(console, 1);
    ConsoleWrite(console, "A");
    ConsoleFlush(console);
    EXPECT_EQ(sent, std::string("\x1b[1;1H\x1b[") + foreground_codes[color] + ";44mA") << color;
  }
  for (int color = 0; color < 8; ++color) {
    StartOnTerminal();
    // Foreground 15 keeps background 0 apart from the starting pair of 7 on 0, which goes out as a
    // plain reset and not as 37;40.
    ConsoleSetForeground(console, 15);
    ConsoleSetBackground(console, static_cast<uint8_t>(color));
    ConsoleWrite(console, "A");
    ConsoleFlush(console);
    EXPECT_EQ(sent, std::string("\x1b[1;1H\x1b[97;") + background_codes[color] + "mA") << color;
  }
}

TEST_F(ConsoleTest, TheStartingAttributeIsTheTerminalsOwn) {
  StartOnTerminal();
  ConsoleClear(console);
  ConsoleWrite(console, "a");
  ConsoleSetBackground(console, 1);
  ConsoleClear(console);
  ConsoleRestore(console);
  ConsoleClear(console);
  // The "a" has no codes of its own, since the clear already left the right colours and cursor.
  // After the restore has sent its reset, the last clear does not repeat it. No explicit flush is
  // needed because the clear and the restore flush.
  EXPECT_EQ(sent,
            "\x1b[0m\x1b[2J\x1b[H"
            "a"
            "\x1b[37;44m\x1b[2J\x1b[H"
            "\x1b[0m"
            "\x1b[2J\x1b[H");
}

TEST_F(ConsoleTest, MovingBelowWhatWasWrittenFindsTheLowestRowSinceTheClear) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> writes;  // column and row of a one-letter write
    int want_row;
  };
  // The answer is the lowest row written plus one, whatever the order: rows 16, 12 and 1 give 17.
  // A write at column 80 of row 10 moves the cursor to row 11 but puts nothing there, so the
  // answer is 11 and not 12. Below row 25 there is no row, so the screen scrolls and the cursor
  // stays on 25.
  const Case cases[] = {
      {"nothing written", {}, 1},
      {"the banner's rows", {{19, 1}, {19, 4}}, 5},
      {"the summary, then the cursor home", {{22, 16}, {24, 12}, {1, 1}}, 17},
      {"the last column, the cursor wrapping past it", {{80, 10}}, 11},
      {"the bottom row scrolls the screen", {{5, 25}}, 25},
  };
  for (const Case& c : cases) {
    StartOnTerminal();
    ConsoleClear(console);
    for (auto [column, row] : c.writes) {
      ConsoleGotoXY(console, column, row);
      ConsoleWrite(console, "x");
    }
    // With the cursor sent home first, the result has to come from the rows written and not from
    // where the cursor happens to be.
    if (!c.writes.empty()) ConsoleGotoXY(console, 1, 1);
    sent.clear();
    ConsoleMoveBelowWritten(console);
    EXPECT_EQ(console.screen.cursor_column, 1) << c.what;
    EXPECT_EQ(console.screen.cursor_row, c.want_row) << c.what;
    // Flushed at once, ending with the terminal's cursor on that row.
    std::string move = "\x1b[" + std::to_string(c.want_row) + ";1H";
    // With nothing written the cursor is already at (1, 1), so sending no bytes is accepted there.
    EXPECT_TRUE(sent.ends_with(move) || (c.want_row == 1 && sent.empty()))
        << c.what << ": " << sent;
  }
  // Looks at the screen left by the last case in the table, so the bottom-row case has to stay
  // last.
  EXPECT_EQ(CellAt(5, 24).ch, 'x') << "the bottom row scrolled up";
}

TEST_F(ConsoleTest, AClearForgetsWhatWasWritten) {
  ConsoleGotoXY(console, 1, 20);
  ConsoleWrite(console, "gone");
  ConsoleClear(console);
  ConsoleGotoXY(console, 1, 3);
  ConsoleWrite(console, "kept");
  // Row 20 held text before the clear; the answer must be 4, from row 3, and not 21.
  ConsoleMoveBelowWritten(console);
  ExpectCursor(1, 4);
}

// Replays the bytes sent to the terminal onto a screen of its own, as an ANSI terminal of at
// least 80 by 25 would, so that what the user sees can be compared with the in-memory screen.
struct TerminalReplay {
  ConsoleCell cells[kConsoleRows][kConsoleColumns];
  int row = 1;
  int column = 1;
  uint8_t foreground = 7;
  uint8_t background = 0;
  // The inverse of Cp437ToUtf8. A later byte with the same glyph would replace an earlier one, so
  // the comparison relies on the glyphs being distinct.
  std::map<std::string, uint8_t> byte_of_glyph;

  TerminalReplay() {
    for (int byte = 1; byte <= 0xFF; ++byte) {
      byte_of_glyph[std::string(Cp437ToUtf8(static_cast<uint8_t>(byte)))] =
          static_cast<uint8_t>(byte);
    }
  }

  // ANSI numbers its colours with red and blue the other way round from the PC, hence the table:
  // 31 gives 4, 34 gives 1, and the bright 94 gives 8 + 1 = 9. A code outside the handled ranges
  // fails the test instead of being skipped.
  void Sgr(int code) {
    const uint8_t kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code == 0) {
      foreground = 7;
      background = 0;
    } else if (code >= 30 && code <= 37) {
      foreground = kPcOfAnsi[code - 30];
    } else if (code >= 90 && code <= 97) {
      foreground = static_cast<uint8_t>(8 + kPcOfAnsi[code - 90]);
    } else if (code >= 40 && code <= 47) {
      background = kPcOfAnsi[code - 40];
    } else {
      ADD_FAILURE() << "SGR " << code;
    }
  }

  void Control(std::string_view params, char final) {
    // Starting with one zero makes an empty parameter list read as {0}, so a bare "m" is a reset;
    // "90;44" gives {90, 44}.
    std::vector<int> numbers{0};
    for (char c : params) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
      }
    }
    if (final == 'H') {
      // Fewer than two numbers means home, (1, 1).
      row = numbers.size() > 1 ? numbers[0] : 1;
      column = numbers.size() > 1 ? numbers[1] : 1;
    } else if (final == 'm') {
      for (int code : numbers) Sgr(code);
    } else if (final == 'J' && numbers[0] == 2) {
      // Blanks take the colours in force, and the cursor stays where it is; the move home is a
      // sequence of its own.
      for (auto& line : cells) {
        for (ConsoleCell& cell : line) cell = {' ', foreground, background};
      }
    } else {
      ADD_FAILURE() << "control " << final;
    }
  }

  void Glyph(const std::string& utf8) {
    // Terminals disagree on where the cursor is after the last column, and a 25-row terminal
    // would scroll where a taller one would not, so a glyph there needs a cursor move first.
    ASSERT_LE(column, kConsoleColumns) << "glyph past the last column, row " << row;
    // Checked before the lookup below, because `operator[]` would insert a missing glyph as byte 0
    // and hide the problem.
    ASSERT_TRUE(byte_of_glyph.count(utf8)) << "unknown glyph " << utf8;
    cells[row - 1][column - 1] = {byte_of_glyph[utf8], foreground, background};
    // Deliberately no wrap: after column 80 this is 81, and the next glyph fails unless a cursor
    // move comes first.
    ++column;
  }

  void Play(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes.substr(i, 2) == "\x1b[") {
        // The first H, m or J ends the sequence, and what lies between is its parameters. Without
        // the check below, a truncated sequence would give a meaningless end position.
        size_t end = bytes.find_first_of("HmJ", i + 2);
        ASSERT_NE(end, std::string_view::npos);
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      uint8_t lead = static_cast<uint8_t>(bytes[i]);
      // The lead byte gives the UTF-8 length: below 0x80 one byte, below 0xE0 two, otherwise
      // three, as for box glyphs such as ═. Four-byte characters are not handled.
      size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      Glyph(std::string(bytes.substr(i, size)));
      i += size;
    }
  }
};

TEST_F(ConsoleTest, TheTerminalShowsWhatTheScreenHolds) {
  StartOnTerminal();
  ConsoleSetBackground(console, 1);
  ConsoleClear(console);
  ConsoleSetForeground(console, 8);
  ConsoleGotoXY(console, 19, 1);
  ConsoleWrite(console, "\xD5\xCD\xCD\xCD\xB8");
  ConsoleLineEnd(console);
  ConsoleSetForeground(console, 14);
  ConsoleWrite(console, "Hello");
  ConsoleGotoXY(console, 75, 10);
  // Six characters fit in columns 75 to 80 and the rest continues on row 11.
  ConsoleWrite(console, "wraps over the edge");
  ConsoleGotoXY(console, 1, 25);
  ConsoleWrite(console, "bottom row");
  ConsoleSetForeground(console, 4);
  ConsoleSetBackground(console, 7);
  // The cursor is on row 25, so this scrolls in a row with background 7, which the terminal has to
  // show as well.
  ConsoleLineEnd(console);
  ConsoleWrite(console, "scrolled in");
  std::string every_glyph;
  // Byte 0 is left out because the replay's table starts at 1. The 255 characters fill rows 18 to
  // 20 and the first 15 columns of row 21.
  for (int byte = 1; byte <= 0xFF; ++byte) every_glyph += static_cast<char>(byte);
  ConsoleGotoXY(console, 1, 18);
  ConsoleWrite(console, every_glyph);
  ConsoleRestore(console);
  ConsoleGotoXY(console, 30, 5);
  ConsoleWrite(console, "after restore");
  ConsoleWriteNumber(console, -42, 6);
  // The last writes are still pending here; without the flush the replay would miss them.
  ConsoleFlush(console);

  TerminalReplay replay;
  replay.Play(sent);
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      const ConsoleCell& want = CellAt(column, row);
      const ConsoleCell& got = replay.cells[row - 1][column - 1];
      // Blank cells are compared with both colours too. `int{...}` in the message prints the bytes
      // as numbers, which a stream would otherwise show as characters.
      ASSERT_TRUE(want.ch == got.ch && want.foreground == got.foreground &&
                  want.background == got.background)
          << "column " << column << " row " << row << ": screen " << int{want.ch} << " "
          << int{want.foreground} << "/" << int{want.background} << ", terminal " << int{got.ch}
          << " " << int{got.foreground} << "/" << int{got.background};
    }
  }
}

}  // namespace

namespace {

int g_screen_calls = 0;

// Cells are the one thing this terminal refuses. The calls after the first are counted, even the
// refused one, while starting is not.
const TerminalCalls kRefusingTerminal = {
    [] { return true; },
    [](int, int, const TerminalCell*, int) {
      ++g_screen_calls;
      return false;
    },
    [](uint8_t) {
      ++g_screen_calls;
      return true;
    },
    [] {
      ++g_screen_calls;
      return true;
    },
    [] {
      ++g_screen_calls;
      return true;
    },
    [](int, int) {
      ++g_screen_calls;
      return true;
    },
};

TEST(ConsoleScreenTest, AScreenThatRefusesCellsIsGivenNothingMoreButTheConsoleGoesOn) {
  Console console;
  ConsoleStart(console, kRefusingTerminal, ConsoleOutput::kOn);
  // Zeroed after the start, so the count covers the operations below and nothing before them.
  g_screen_calls = 0;
  ConsoleWrite(console, "ab");
  EXPECT_EQ(g_screen_calls, 1);
  ConsoleGotoXY(console, 1, 25);
  ConsoleWrite(console, "cd");
  ConsoleLineEnd(console);
  ConsoleClear(console);
  ConsoleWrite(console, "ef");
  ConsoleRestore(console);
  ConsoleFlush(console);
  ConsoleMoveBelowWritten(console);
  // Still the one refused call: the later writes, scroll, clear, restore, flush and cursor move
  // did not reach the terminal.
  EXPECT_EQ(g_screen_calls, 1);
  // The clear homed the cursor, so "ef" starts in the first cell of the in-memory screen, which
  // goes on working.
  EXPECT_EQ(console.screen.cells[0][0].ch, 'e');
}

}  // namespace

}  // namespace quorveln
