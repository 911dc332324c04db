#pragma once
// Line-oriented text files on DOS handles, for the configuration file, the colour file and the
// error log. A carriage return ends a line and one line feed directly after it belongs to it; a
// lone line feed is an ordinary character. Ctrl-Z or the physical end ends the text.
//
// Every operation that can fail gives its DosStatus: the DOS error code of a failed open,
// create or close, kDosDiskRead for a failed read, kDosDiskWrite for a failed or short write,
// kDosNotOpen... for misuse. A failure changes nothing else; what to do next is the caller's.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

enum class TextMode : uint8_t { kClosed, kInput, kOutput };

inline constexpr int kTextBufferSize = 128;

/// Closes itself when it goes out of scope still open, the close's status unseen.
struct TextFile {
  std::string name;
  DosHandle handle = kNoHandle;
  TextMode mode = TextMode::kClosed;
  uint16_t buffer_pos = 0;
  uint16_t buffer_end = 0;
  uint8_t buffer[kTextBufferSize] = {};
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // A file still open here is on a failure path, whose own failure is the one told.
  ~TextFile() {
    if (handle != kNoHandle) (void)Dos().close(handle);
  }
};

/// Prepares `file` for `name`, closed. No DOS call.
void AssignText(TextFile& file, std::string_view name);
/// Opens the existing file read-only in compatibility mode (denying others nothing that DOS's
/// own text files would not).
DosStatus OpenTextForReading(TextFile& file);
/// Creates the file, cutting an existing one to length 0.
DosStatus CreateText(TextFile& file);
/// Opens the existing file for writing at the end of its text: when its last 128 bytes (the
/// whole file when shorter) hold a Ctrl-Z, the file is cut at the first of them.
DosStatus OpenTextForAppending(TextFile& file);

/// Up to `max` characters before the next carriage return or Ctrl-Z into `text`; the position
/// stays there.
DosStatus ReadText(TextFile& file, int max, std::string* text);
/// The next character into `c`, moving past it; Ctrl-Z at the end of the data, without moving.
DosStatus ReadChar(TextFile& file, uint8_t* c);
/// Moves past the next carriage return and one line feed directly after it; stops before a
/// Ctrl-Z and at the end of the data.
DosStatus SkipLine(TextFile& file);

/// Writes go straight to the file.
DosStatus WriteText(TextFile& file, std::string_view text);
DosStatus WriteLineEnd(TextFile& file);

/// Closes the handle; the file is closed afterwards even when DOS reports a failure.
DosStatus CloseText(TextFile& file);

}  // namespace quorveln
