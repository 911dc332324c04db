#pragma once
// A line-oriented text file on DOS handles, for files that other nodes of the host may hold open:
// the activity logs it reads and the display files it rewrites or appends to. Every transfer
// goes through the object's 128-byte buffer: one DOS read per 128 bytes read, one DOS write per
// 128 bytes written, and one more at the close.
//
// Reading opens the file read-only and denies others nothing; rewriting creates the file;
// appending opens it for reading and writing in compatibility mode.
//
// Text rules: a carriage return ends a line, and one line feed directly after it is part of the
// line end; a lone line feed is an ordinary character; Ctrl-Z or the physical end ends the text.
//
// Every operation that can fail returns a DosStatus: the DOS error code for a failed open,
// kDosDiskRead for a failed read, kDosDiskWrite for a failed or short write, and kDosNotAssigned
// to kDosNotOpenForOutput for misuse. After a failed transfer the data is treated as ended:
// reads return nothing more, and writes (including the close's) write nothing more.

#include <cstdint>
#include <string>
#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

inline constexpr uint16_t kSharedBufferSize = 128;

/// kUnassigned is the state of an object that AssignShared never prepared.
enum class SharedMode : uint8_t { kUnassigned, kClosed, kInput, kOutput };

/// Closes itself when it goes out of scope still open, without writing out what is buffered.
struct SharedTextFile {
  FileHandle handle;
  SharedMode mode = SharedMode::kUnassigned;
  uint16_t buffer_pos = 0;       // input: next byte to hand out; output: bytes waiting
  uint16_t buffer_end = 0;       // input: valid bytes in the buffer
  bool transfer_failed = false;  // a DOS read or write failed: no more data in either direction
  uint8_t buffer[kSharedBufferSize] = {};
  std::string name;  // the DOS path, whole
};

/// Prepares the object for `name`, closed. The name is kept whole, whatever its length. No DOS
/// call.
void AssignShared(SharedTextFile& file, std::string_view name);

/// Opens the existing file for reading. A file already open is closed first. On failure the
/// file is closed with no handle; kDosNotAssigned when the object was never assigned.
DosStatus OpenSharedForReading(SharedTextFile& file);
/// Creates the file, cutting an existing one to length 0; failures as for OpenSharedForReading.
DosStatus CreateSharedText(SharedTextFile& file);
/// Opens the file for writing after its text, creating it if it does not exist (an open that
/// fails for any other reason returns its DOS code and leaves the file unchanged). The text ends
/// at the first Ctrl-Z in the file's last 128-byte block, or at the physical end if that block
/// has none; the file is cut there. Failures as for OpenSharedForReading.
DosStatus OpenSharedForAppending(SharedTextFile& file);

/// Reads the next line's first `max` characters into `line` (`max` is clamped to 1 to 255); the
/// rest of the line and its line end are skipped.
DosStatus ReadLine(SharedTextFile& file, int max, std::string* line);
/// Sets `*at_end` to whether no character is left before Ctrl-Z or the end of the file.
DosStatus AtEnd(SharedTextFile& file, bool* at_end);

/// Puts the text and CR LF into the buffer, writing each full buffer out.
DosStatus WriteLine(SharedTextFile& file, std::string_view text);

/// Writes out what is buffered and closes the handle, even if the write failed; returns the
/// first failure, or kDosNotOpen if the file is not open.
DosStatus CloseShared(SharedTextFile& file);

}  // namespace quorveln
