/*
 * Checks the plain output through RenderDisplayText, thus parser and renderer together, by
 * comparing whole strings.
 */
#include "view/render_plain.h"

#include <gtest/gtest.h>

#include <string>

#include "view/render_display_text.h"

namespace quorveln {

namespace {

using namespace std::string_literals;

// The s suffix keeps the NUL byte inside the display text; a plain C string would end there. NUL
// comes out as a blank and "@x@" as typed. The leading clear brings no marker, the second one
// does.
TEST(RenderPlainTest, ShowsBoxesMarkersAndControlGlyphsAsText) {
  // A framed cell, the page's pause, and a second screen with control bytes on it.
  const std::string display =
      "@CLS@@NOPAUSE@  @0C@\xD5\xCD\xCD\xCD\xB8@03@\r\n"
      "  @0C@\xB3@4E@ 42@0C@\xB3@03@\r\n"
      "  @0C@\xC6\xC4\xC4\xC4\xB5@03@\r\n"
      "  @0C@\xD4\xCD\xCD\xCD\xBE@03@\r\n"
      "@PAUSE@\r\n"
      "@CLS@@NOPAUSE@\x01\x1B\x00\xDB\x0C end@x@\r\n"s;
  const std::string expected = std::string(
                                   "  ╒═══╕\n"
                                   "  │ 42│\n"
                                   "  ╞───╡\n"
                                   "  ╘═══╛\n"
                                   "[pause]\n") +
                               std::string(kNewScreenMarker) + "\n☺← █♀ end@x@\n";
  EXPECT_EQ(RenderDisplayText(ViewFormat::kPlain, "t", display), expected);
}

// Two clears before "a" bring no marker because no row came earlier, and the last clear has no row
// after it.
TEST(RenderPlainTest, ClearedScreensWithNothingOnThemShowNothing) {
  EXPECT_EQ(RenderDisplayText(ViewFormat::kPlain, "t", "@CLS@@CLS@a\r\n@CLS@"), "a\n");
  EXPECT_EQ(RenderDisplayText(ViewFormat::kPlain, "t", ""), "");
}

}  // namespace

}  // namespace quorveln
