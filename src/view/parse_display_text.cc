/*
 * Turns bytes into rows, pauses and new screens one byte at a time, with all state in the
 * DisplayParser, so pieces may be cut anywhere. ParseByte sends a byte to the open code if there
 * is one, and otherwise starts a code, ends a line or shows a glyph. An open code grows in
 * `pending` until it matches, and is then applied, or until it cannot match, and is then released
 * as text through ParseByte again. FinishDisplayBytes must come last, to flush the open code and
 * row.
 */
#include "view/parse_display_text.h"

#include <cstring>

#include "common/cp437.h"

namespace quorveln {

namespace {

enum class CodeMatch : uint8_t { kNone, kPrefix, kComplete };

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// How far `candidate`, which starts with "@", matches `word` ("@CLS@" and the like).
CodeMatch MatchWord(std::string_view candidate, std::string_view word) {
  if (candidate.size() > word.size()) return CodeMatch::kNone;
  for (size_t i = 0; i < candidate.size(); ++i) {
    if (UpperCase(candidate[i]) != word[i]) return CodeMatch::kNone;
  }
  return candidate.size() == word.size() ? CodeMatch::kComplete : CodeMatch::kPrefix;
}

// The leading "@" is taken for granted, as callers pass it. "@4" and "@4E" are prefixes, "@4E@" is
// complete and "@4G" is no match.
CodeMatch MatchColorCode(std::string_view candidate) {
  if (candidate.size() > 4) return CodeMatch::kNone;
  if (candidate.size() > 1 && HexDigitValue(candidate[1]) < 0) return CodeMatch::kNone;
  if (candidate.size() > 2 && HexDigitValue(candidate[2]) < 0) return CodeMatch::kNone;
  if (candidate.size() > 3 && candidate[3] != '@') return CodeMatch::kNone;
  return candidate.size() == 4 ? CodeMatch::kComplete : CodeMatch::kPrefix;
}

constexpr std::string_view kClearScreenCode = "@CLS@";
constexpr std::string_view kPauseCode = "@PAUSE@";
constexpr std::string_view kNoPauseCode = "@NOPAUSE@";

// A prefix of any code keeps the candidate open: "@C" may still become a colour code or "@CLS@",
// while "@CL" leaves only the word.
CodeMatch MatchHostCode(std::string_view candidate) {
  CodeMatch best = CodeMatch::kNone;
  for (CodeMatch match : {MatchColorCode(candidate), MatchWord(candidate, kClearScreenCode),
                          MatchWord(candidate, kPauseCode), MatchWord(candidate, kNoPauseCode)}) {
    if (match == CodeMatch::kComplete) return match;
    if (match == CodeMatch::kPrefix) best = match;
  }
  return best;
}

void EndRow(DisplayParser* parser, std::vector<ScreenEvent>* events) {
  events->push_back(ScreenEvent{ScreenEventKind::kRow, std::move(parser->row)});
  // A moved-from vector has unspecified contents, so it is emptied explicitly for the next row.
  parser->row.clear();
}

void EndRowIfBegun(DisplayParser* parser, std::vector<ScreenEvent>* events) {
  if (!parser->row.empty()) EndRow(parser, events);
}

void ShowGlyph(uint8_t glyph, DisplayParser* parser, std::vector<ScreenEvent>* events) {
  // Wrapping waits for the 81st glyph, so a line of exactly 80 gets no empty row after it.
  if (parser->row.size() == kScreenColumns) EndRow(parser, events);
  parser->row.push_back(ScreenCell{glyph, parser->attribute});
  parser->line_end_after_pause = false;
}

void EndLine(DisplayParser* parser, std::vector<ScreenEvent>* events) {
  if (parser->line_end_after_pause) {
    parser->line_end_after_pause = false;
    return;
  }
  EndRow(parser, events);
}

void ApplyHostCode(std::string_view code, DisplayParser* parser, std::vector<ScreenEvent>* events) {
  if (MatchColorCode(code) == CodeMatch::kComplete) {
    // For "@4E@" this gives 4 << 4 | 14, or 0x4E, with the background in the high half.
    parser->attribute =
        static_cast<TextAttribute>(HexDigitValue(code[1]) << 4 | HexDigitValue(code[2]));
  } else if (MatchWord(code, kClearScreenCode) == CodeMatch::kComplete) {
    EndRowIfBegun(parser, events);
    events->push_back(ScreenEvent{ScreenEventKind::kNewScreen, {}});
    // After "@PAUSE@@CLS@" a line end counts again and adds an empty row.
    parser->line_end_after_pause = false;
  } else if (MatchWord(code, kPauseCode) == CodeMatch::kComplete) {
    EndRowIfBegun(parser, events);
    events->push_back(ScreenEvent{ScreenEventKind::kPause, {}});
    parser->line_end_after_pause = true;
  }
  // "@NOPAUSE@" only stops the host from pausing by itself; it shows nothing on the screen.
}

void ParseByte(uint8_t byte, DisplayParser* parser, std::vector<ScreenEvent>* events);

// The pending "@" does not start a code, so it is a glyph, and the bytes after it are read
// again, because one of them may be the "@" of a real code.
void ReleasePending(DisplayParser* parser, std::vector<ScreenEvent>* events) {
  // The bytes are copied out because ParseByte may refill `pending` while they are replayed.
  char rest[kLongestHostCode];
  int rest_length = parser->pending_length - 1;
  std::memcpy(rest, parser->pending + 1, static_cast<size_t>(rest_length));
  parser->pending_length = 0;
  ShowGlyph('@', parser, events);
  for (int i = 0; i < rest_length; ++i) ParseByte(static_cast<uint8_t>(rest[i]), parser, events);
}

void ParsePendingByte(uint8_t byte, DisplayParser* parser, std::vector<ScreenEvent>* events) {
  // This cannot overflow: at nine bytes the candidate is either complete or no match, and both
  // reset `pending_length`.
  parser->pending[parser->pending_length++] = static_cast<char>(byte);
  std::string_view candidate(parser->pending, static_cast<size_t>(parser->pending_length));
  switch (MatchHostCode(candidate)) {
    case CodeMatch::kComplete:
      parser->pending_length = 0;
      ApplyHostCode(candidate, parser, events);
      return;
    case CodeMatch::kPrefix:
      return;
    case CodeMatch::kNone:
      ReleasePending(parser, events);
      return;
  }
}

void ParseByte(uint8_t byte, DisplayParser* parser, std::vector<ScreenEvent>* events) {
  bool after_carriage_return = parser->after_carriage_return;
  // Cleared before the dispatch, not after: in "@" CR LF the CR is replayed through a nested call
  // that sets the flag, and the LF must still see it.
  parser->after_carriage_return = false;
  if (parser->pending_length > 0) {
    ParsePendingByte(byte, parser, events);
  } else if (byte == '@') {
    parser->pending[0] = '@';
    parser->pending_length = 1;
  } else if (byte == kCarriageReturn) {
    EndLine(parser, events);
    parser->after_carriage_return = true;
  } else if (byte == kLineFeed) {
    if (!after_carriage_return) EndLine(parser, events);
  } else {
    ShowGlyph(byte, parser, events);
  }
}

}  // namespace

void FeedDisplayBytes(std::string_view bytes, DisplayParser* parser,
                      std::vector<ScreenEvent>* events) {
  for (char c : bytes) ParseByte(static_cast<uint8_t>(c), parser, events);
}

void FinishDisplayBytes(DisplayParser* parser, std::vector<ScreenEvent>* events) {
  while (parser->pending_length > 0) ReleasePending(parser, events);
  // Pending text is shown first so that it lands in this last row; input ending in a line end
  // leaves the row empty and adds nothing.
  EndRowIfBegun(parser, events);
}

std::vector<ScreenEvent> ParseDisplayText(std::string_view bytes) {
  DisplayParser parser;
  std::vector<ScreenEvent> events;
  FeedDisplayBytes(bytes, &parser, &events);
  FinishDisplayBytes(&parser, &events);
  return events;
}

}  // namespace quorveln
