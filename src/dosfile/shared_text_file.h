#pragma once
// A line-oriented text file on DOS handles, for files that other nodes of the host hold open:
// the activity logs it reads, the display files it rewrites or appends to. Every transfer goes
// through the object's 128-byte buffer: one DOS read per 128 bytes read, one DOS write per 128
// bytes written and one more at the close.
//
// Reading opens read-only and denies nobody anything; rewriting creates the file; appending
// opens it read and write in compatibility mode.
//
// Text rules: a carriage return ends a line and one line feed directly after it belongs to the
// line end; a lone line feed is an ordinary character; Ctrl-Z or the physical end ends the text.
//
// Every operation that can fail gives its DosStatus: the DOS error code for a failed open,
// kDosDiskRead for a failed read, kDosDiskWrite for a failed or short write, kDosNotAssigned to
// kDosNotOpenForOutput for misuse. After a failed transfer the data counts as ended: reads give
// nothing more and writes, the close's included, write nothing more.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

inline constexpr uint16_t kSharedBufferSize = 128;

/// kUnassigned is the state of an object that AssignShared never prepared.
enum class SharedMode : uint8_t { kUnassigned, kClosed, kInput, kOutput };

/// Closes itself when it goes out of scope still open, without writing out what is buffered.
struct SharedTextFile {
  DosHandle handle = kNoHandle;
  SharedMode mode = SharedMode::kUnassigned;
  uint16_t buffer_pos = 0;       // input: next byte to hand out; output: bytes waiting
  uint16_t buffer_end = 0;       // input: valid bytes in the buffer
  bool transfer_failed = false;  // a DOS read or write failed: no more data either way
  uint8_t buffer[kSharedBufferSize] = {};
  std::string name;  // the DOS path, whole
  SharedTextFile() = default;
  SharedTextFile(const SharedTextFile&) = delete;
  SharedTextFile& operator=(const SharedTextFile&) = delete;
  // A file still open here is on a failure path, whose own failure is the one told.
  ~SharedTextFile() {
    if (handle != kNoHandle) (void)Dos().close(handle);
  }
};

/// Prepares the object for `name`, closed. The name is kept whole, whatever its length. No DOS
/// call.
void AssignShared(SharedTextFile& file, std::string_view name);

/// Opens the existing file for reading. A file already open is closed first. On failure the
/// file is closed with no handle; kDosNotAssigned when the object was never assigned.
DosStatus OpenSharedForReading(SharedTextFile& file);
/// Creates the file, cutting an existing one to length 0; failures as for OpenSharedForReading.
DosStatus CreateSharedText(SharedTextFile& file);
/// Opens the file for writing after its text, creating it when it is not there (an open that
/// fails for any other reason gives its DOS code and leaves the file as it was). The text
/// ends at the first Ctrl-Z of the file's last 128-byte block, or at the physical end when that
/// block holds none; the file is cut there. Failures as for OpenSharedForReading.
DosStatus OpenSharedForAppending(SharedTextFile& file);

/// The next line's first `max` characters (max 1 to 255; others are brought into that range)
/// into `line`; the rest of the line and its line end are skipped.
DosStatus ReadLine(SharedTextFile& file, int max, std::string* line);
/// Whether no character is left before Ctrl-Z or the end of the file.
DosStatus AtEnd(SharedTextFile& file, bool* at_end);

/// Puts the text and CR LF into the buffer, writing each full buffer out.
DosStatus WriteLine(SharedTextFile& file, std::string_view text);

/// Writes out what is buffered and closes the handle, which happens even when the write failed;
/// the first failure is the status. kDosNotOpen when the file is not open.
DosStatus CloseShared(SharedTextFile& file);

}  // namespace quorveln
