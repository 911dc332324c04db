#pragma once
// A line-oriented text file on DOS handles, for files that other nodes of the host hold open:
// the activity logs it reads, the display files it rewrites or appends to. Every transfer goes
// through the object's 128-byte buffer: one DOS read per 128 bytes read, one DOS write per 128
// bytes written and one more at the close.
//
// Reading opens read-only and denies nobody anything; rewriting creates
// the file; appending opens it read and write in compatibility mode. FileModeByte is 2 again
// after every open and close, successful or not.
//
// Text rules: a carriage return ends a line and one line feed directly after it belongs to the
// line end; a lone line feed is an ordinary character; Ctrl-Z or the physical end ends the text.
//
// Failures set the pending status (platform/io_status.h), which the caller tests: the DOS error
// code for a failed open, 100 for a failed read, 101 for a failed or short write, 102-105 for
// misuse. While a status is pending the line operations do nothing: ReadLine gives empty text,
// AtEnd gives false, WriteLine writes nothing.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_services.h"

inline constexpr uint16_t kSharedBufferSize = 128;

/// kUnassigned is the state of an object that AssignShared never prepared; kAppendPending lasts
/// only while an append open runs.
enum class SharedMode : uint8_t { kUnassigned, kClosed, kInput, kOutput, kAppendPending };

struct SharedTextFile;

/// A device routine: gives 0, or the status of its failure.
using SharedRoutine = uint16_t (*)(SharedTextFile& file);

struct SharedTextFile {
  DosHandle handle = kNoHandle;
  SharedMode mode = SharedMode::kUnassigned;
  uint16_t buffer_pos = 0;   // input: next byte to hand out; output: bytes waiting
  uint16_t buffer_end = 0;   // input: valid bytes in the buffer
  bool read_failed = false;  // a DOS read failed: the data counts as ended
  uint8_t buffer[kSharedBufferSize] = {};
  SharedRoutine open = nullptr;      // SharedOpen
  SharedRoutine transfer = nullptr;  // SharedRead or SharedWrite
  SharedRoutine close = nullptr;     // SharedClose
  std::string name;                  // the DOS path, whole
};

/// Prepares the object for `name`, closed. The name is kept whole, whatever its length. No DOS
/// call, no status.
void AssignShared(SharedTextFile& file, std::string_view name);

/// Opens the existing file for reading. A file already open is closed first. On failure the
/// status is the DOS error code (2 no such file, 3 no such directory, ...), the handle 0xFFFF
/// and the file closed; 102 when the object was never assigned.
void OpenRead(SharedTextFile& file);
/// Creates the file, cutting an existing one to length 0; failures as for OpenRead.
void OpenRewrite(SharedTextFile& file);
/// Opens the file for writing after its text, creating it when it is not there (an open that
/// fails for any other reason gives its DOS code and leaves the file as it was). The text
/// ends at the first Ctrl-Z of the file's last 128-byte block, or at the physical end when that
/// block holds none; the file is cut there. Failures as for OpenRead.
void OpenAppend(SharedTextFile& file);

/// The next line's first `max` characters (max 1 to 255; others are brought into that range);
/// the rest of the line and its line end are skipped. Status 104 unless open for input; a read
/// that fails sets 100 and ends the data.
std::string ReadLine(SharedTextFile& file, int max);
/// True when no character is left before Ctrl-Z or the end of the file. Status 104 unless open
/// for input; false while a status is pending.
bool AtEnd(SharedTextFile& file);

/// Puts the text and CR LF into the buffer, writing each full buffer out. Status 105 unless
/// open for output; 101 when a write fails or is short (full disk).
void WriteLine(SharedTextFile& file, std::string_view text);

/// Writes out what is buffered (status 101 when that fails or is short) and closes the handle,
/// which happens even when the write failed; a failing DOS close gives its error code. While a
/// status is pending nothing more is written, but the handle is still closed. Status 103 when
/// the file is not open.
void Close(SharedTextFile& file);

/// The DOS error code of the last failed open or create; 0 after a successful one.
uint16_t LastOpenError();
