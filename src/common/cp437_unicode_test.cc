/*
 * Checks the mapping from code page 437 to Unicode from several sides. Chosen bytes are compared
 * with literal glyphs, the ASCII range with itself, and the bytes from 0x01 up with one another
 * for repeats. A small decoder then ties the UTF-8 form of every byte to its code point, so the
 * two lookups cannot drift apart.
 */
#include "common/cp437_unicode.h"

#include <gtest/gtest.h>

#include <set>

#include "common/cp437.h"

namespace quorveln {

namespace {

// Decodes one UTF-8 sequence of one to three bytes; returns 0xFFFFFFFF if it is malformed.
char32_t DecodeUtf8(std::string_view bytes) {
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  auto is_tail = [&](size_t i) { return (at(i) & 0xC0) == 0x80; };
  if (bytes.size() == 1 && at(0) < 0x80) return at(0);
  if (bytes.size() == 2 && (at(0) & 0xE0) == 0xC0 && is_tail(1)) {
    char32_t code = ((at(0) & 0x1Fu) << 6) | (at(1) & 0x3Fu);
    // A value below 0x80 in two bytes is overlong: C1 81 decodes to 0x41, which one byte can hold,
    // so it counts as malformed.
    return code >= 0x80 ? code : 0xFFFFFFFF;
  }
  if (bytes.size() == 3 && (at(0) & 0xF0) == 0xE0 && is_tail(1) && is_tail(2)) {
    char32_t code = ((at(0) & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
    // Likewise for three bytes: E0 82 80 decodes to 0x80, which fits in two.
    return code >= 0x800 ? code : 0xFFFFFFFF;
  }
  return 0xFFFFFFFF;
}

TEST(Cp437UnicodeTest, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},
      {0x01, "☺"},
      {0x03, "♥"},
      {0x0D, "♪"},
      {0x1A, "→"},
      {0x1F, "▼"},
      {'A', "A"},
      {'~', "~"},
      {0x7F, "⌂"},
      {0x80, "Ç"},
      {0x9E, "₧"},
      {0xA9, "⌐"},
      {0xB0, "░"},
      {0xDB, "█"},
      {0xE1, "ß"},
      {0xE6, "µ"},
      {0xF9, "∙"},
      {0xFA, "·"},
      {0xFE, "■"},
      {0xFF, "\u00A0"},
      // The box characters the pages and the console draw with.
      {static_cast<uint8_t>(kBoxTopLeft), "╒"},
      {static_cast<uint8_t>(kBoxDoubleLine), "═"},
      {static_cast<uint8_t>(kBoxTopRight), "╕"},
      {static_cast<uint8_t>(kBoxSide), "│"},
      {static_cast<uint8_t>(kBoxSideOnDouble), "╧"},
      {static_cast<uint8_t>(kBoxLeftJoin), "╞"},
      {static_cast<uint8_t>(kBoxRightJoin), "╡"},
      {static_cast<uint8_t>(kBoxBottomLeft), "╘"},
      {static_cast<uint8_t>(kBoxBottomRight), "╛"},
      {static_cast<uint8_t>(kBoxSingleLine), "─"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << "byte " << int{c.byte};
  }
}

TEST(Cp437UnicodeTest, AsciiMapsToItself) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte));
  }
}

// A mistake in the table shows up as two bytes with the same glyph, or as a byte that a terminal
// would act on instead of drawing.
TEST(Cp437UnicodeTest, EveryByteHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  // Byte 0x00 is left out because it maps to a space, as 0x20 does, and would count as a repeat.
  for (int byte = 0x01; byte <= 0xFF; ++byte) {
    char32_t code = Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_TRUE(seen.insert(code).second)
        << "byte " << byte << " repeats U+" << std::hex << static_cast<uint32_t>(code);
    // U+00A0, the glyph of byte 0xFF, lies just past the refused range and passes.
    EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code <= 0x9F)) << "byte " << byte;
  }
}

TEST(Cp437UnicodeTest, Utf8EncodesTheCodePoint) {
  // The counter is an int because a uint8_t would wrap from 0xFF to 0 and the loop would never
  // end.
  for (int byte = 0; byte <= 0xFF; ++byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    EXPECT_EQ(DecodeUtf8(Cp437ToUtf8(b)), Cp437ToUnicode(b)) << "byte " << byte;
  }
}

TEST(Cp437UnicodeTest, TextConvertsByteByByte) {
  EXPECT_EQ(Cp437TextToUtf8("\xD5\xCD\xCD\xB8 Total\x01"), "╒══╕ Total☺");
  // The explicit length keeps the zero byte in the view; the bare literal would end after "a".
  EXPECT_EQ(Cp437TextToUtf8(std::string_view("a\0b", 3)), "a b");
  EXPECT_EQ(Cp437TextToUtf8(""), "");
}

}  // namespace

}  // namespace quorveln
