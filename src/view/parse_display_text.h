#pragma once
// Turns the bytes of a display file into what a caller's screen shows.
//
// Every byte is a CP437 glyph except the line ends and the host's in-line codes:
//   CR LF, a lone CR and a lone LF each end a line. Every line is one row; a line longer than
//     80 columns continues on the next row, as the caller's terminal wraps it. A line of exactly
//     80 columns takes one row.
//   "@" background-digit foreground-digit "@" sets the colours; the digits are hexadecimal in
//     either case, 0 to F, and name the 16 PC text colours. A background of 8 to F stays a
//     bright colour, as on a screen with blinking turned off.
//   "@CLS@" clears the screen, "@PAUSE@" pauses, "@NOPAUSE@" shows nothing. The words are
//     matched in either case, like the digits.
// Any other "@" is an ordinary glyph, and parsing starts again after it, so "@HELLO@" shows as
// written and in "@X@0C@" the second "@" still begins a colour code. A code cut off by a line
// end or by the end of the file is shown as text. Colours carry over from line to line and
// across "@CLS@"; each file starts light grey on black.
//
// A pause is usually on a line of its own. Its marker row replaces that line, so the line end
// after "@PAUSE@" adds no empty row. Text before it on the same line becomes its own row, and
// text after it starts the next row.
//
// The parser keeps at most one row and one unfinished code between calls, so a file of any
// size can be fed to it in pieces.

#include <cstdint>
#include <string_view>
#include <vector>

#include "view/screen_event.h"

namespace quorveln {

/// The longest code, "@NOPAUSE@".
inline constexpr int kLongestHostCode = 9;

struct DisplayParser {
  TextAttribute attribute = kDefaultAttribute;
  std::vector<ScreenCell> row;
  // The line end that follows "@PAUSE@" belongs to the marker row.
  bool line_end_after_pause = false;
  // A line feed directly after a carriage return is part of the same line end.
  bool after_carriage_return = false;
  // An "@" and the bytes after it, while they may still turn out to be a code.
  char pending[kLongestHostCode] = {};
  int pending_length = 0;
};

/// Parses the next piece of a display file, appending what it completes to `events`. A code or
/// row cut off at the end of the piece is kept for the next call.
void FeedDisplayBytes(std::string_view bytes, DisplayParser* parser,
                      std::vector<ScreenEvent>* events);

/// Ends the file: an unfinished code is shown as text, and an unterminated last line becomes
/// a row. The parser must not be used after this.
void FinishDisplayBytes(DisplayParser* parser, std::vector<ScreenEvent>* events);

/// Parses a whole file at once.
std::vector<ScreenEvent> ParseDisplayText(std::string_view bytes);

}  // namespace quorveln
