#pragma once
// Line-oriented text files on DOS handles, for the configuration file, the colour file and the
// error log. A carriage return ends a line, and one line feed directly after it is part of the
// line end; a lone line feed is an ordinary character. Ctrl-Z or the physical end ends the text.
//
// Every operation that can fail returns a DosStatus: the DOS error code of a failed open,
// create or close, kDosDiskRead for a failed read, kDosDiskWrite for a failed or short write,
// kDosNotOpen to kDosNotOpenForOutput for misuse. A failure changes nothing else; the caller
// decides what to do.

#include <cstdint>
#include <string>
#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

enum class TextMode : uint8_t { kClosed, kInput, kOutput };

inline constexpr int kTextBufferSize = 128;

struct TextFile {
  std::string name;
  FileHandle handle;
  TextMode mode = TextMode::kClosed;
  uint16_t buffer_pos = 0;
  uint16_t buffer_end = 0;
  uint8_t buffer[kTextBufferSize] = {};
};

/// Prepares `file` for `name`, closed. No DOS call.
void AssignText(TextFile& file, std::string_view name);
/// Opens the existing file read-only in compatibility mode, so it shares the file with others
/// just as DOS's own text files do.
DosStatus OpenTextForReading(TextFile& file);
/// Creates the file, cutting an existing one to length 0.
DosStatus CreateText(TextFile& file);
/// Opens the existing file for writing at the end of its text: if its last 128 bytes (or the
/// whole file, if shorter) contain a Ctrl-Z, the file is cut at the first one.
DosStatus OpenTextForAppending(TextFile& file);

/// Reads up to `max` characters before the next carriage return or Ctrl-Z into `text`, and
/// stops there.
DosStatus ReadText(TextFile& file, int max, std::string* text);
/// Reads the next character into `c` and moves past it; at the end of the data, gives Ctrl-Z
/// and does not move.
DosStatus ReadChar(TextFile& file, uint8_t* c);
/// Moves past the next carriage return and one line feed directly after it; stops before a
/// Ctrl-Z and at the end of the data.
DosStatus SkipLine(TextFile& file);

/// Writes go straight to the file, without buffering.
DosStatus WriteText(TextFile& file, std::string_view text);
DosStatus WriteLineEnd(TextFile& file);

/// Closes the handle; the file counts as closed afterwards even if DOS reports a failure.
DosStatus CloseText(TextFile& file);

}  // namespace quorveln
