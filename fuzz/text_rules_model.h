#pragma once
// The text-file rules written as plainly as they can be, over a whole file in memory, for the
// fuzz targets to hold the readers against: a carriage return ends a line and one line feed
// directly after it belongs to the line end; a lone line feed is an ordinary character; the
// first Ctrl-Z or the physical end ends the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tally/new_user_tally.h"

namespace quorveln {

struct TextModel {
  std::string_view bytes;
  size_t position = 0;
};

/// Up to `max` characters before the next carriage return or Ctrl-Z; the position stays there.
inline std::string ModelReadText(TextModel& text, size_t max) {
  std::string taken;
  while (taken.size() < max && text.position < text.bytes.size()) {
    char c = text.bytes[text.position];
    if (c == '\r' || c == '\x1A') break;
    taken.push_back(c);
    ++text.position;
  }
  return taken;
}

/// The next character, moving past it; Ctrl-Z at the end of the text, without moving.
inline char ModelReadChar(TextModel& text) {
  if (text.position >= text.bytes.size() || text.bytes[text.position] == '\x1A') return '\x1A';
  return text.bytes[text.position++];
}

/// Past the next carriage return and one line feed after it; stops before Ctrl-Z.
inline void ModelSkipLine(TextModel& text) {
  while (text.position < text.bytes.size()) {
    char c = text.bytes[text.position];
    if (c == '\x1A') return;
    ++text.position;
    if (c == '\r') {
      if (text.position < text.bytes.size() && text.bytes[text.position] == '\n') {
        ++text.position;
      }
      return;
    }
  }
}

/// True when no character is left before Ctrl-Z or the end.
inline bool ModelAtEnd(const TextModel& text) {
  return text.position >= text.bytes.size() || text.bytes[text.position] == '\x1A';
}

/// A line as the line reader gives it: its first `max` characters, the rest skipped.
inline std::string ModelReadLine(TextModel& text, size_t max) {
  std::string line = ModelReadText(text, max);
  ModelSkipLine(text);
  return line;
}

/// Whether the last marker line of the log's text, read line by line, is the new-user marker.
inline bool ModelLastCallWasNew(std::string_view log) {
  TextModel model{log};
  bool new_user = false;
  while (!ModelAtEnd(model)) {
    std::string line = ModelReadLine(model, kMarkerLength);
    if (line == kLineSettingsMarker) new_user = false;
    if (line == kNewUserMarker) new_user = true;
  }
  return new_user;
}

}  // namespace quorveln
