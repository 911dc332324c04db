#pragma once
// An open DOS handle that closes itself when it goes out of scope, ignoring the close's status.
// That only happens on failure paths, where an earlier failure is the one reported. Code whose
// close matters calls CloseFileHandle and checks its result.

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

// The most one read or write call moves: DOS takes a 16-bit count, and 32 KiB keeps it clear of
// the count's sign and of a segment's end.
inline constexpr uint16_t kMaxTransfer = 0x8000;

struct FileHandle {
  DosHandle value = kNoHandle;

  FileHandle() = default;
  explicit FileHandle(DosHandle handle) : value(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (value != kNoHandle) (void)Dos().close(value);
  }
};

/// Closes the handle and returns the close's status; the handle is gone afterwards even if DOS
/// reports a failure. Does nothing for kNoHandle.
[[nodiscard]] inline DosStatus CloseFileHandle(FileHandle& handle) {
  if (handle.value == kNoHandle) return {};
  DosHandle closing = handle.value;
  handle.value = kNoHandle;
  return Dos().close(closing);
}

/// Gives up the handle without closing it; the caller, or the end of the process, now owns it.
[[nodiscard]] inline DosHandle ReleaseFileHandle(FileHandle& handle) {
  DosHandle released = handle.value;
  handle.value = kNoHandle;
  return released;
}

}  // namespace quorveln
