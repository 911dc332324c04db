#pragma once
// An open DOS handle that closes itself when it goes out of scope, the close's status unseen:
// that is for failure paths, where an earlier failure is the one told. A path whose close
// matters closes with CloseFileHandle and checks what it gives.

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

struct FileHandle {
  DosHandle value = kNoHandle;

  FileHandle() = default;
  explicit FileHandle(DosHandle handle) : value(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    // Only a failure path gets here with a handle; its own failure is the one told.
    if (value != kNoHandle) (void)Dos().close(value);
  }
};

/// Closes the handle and gives the close's status; the handle is gone afterwards even when DOS
/// reports a failure. Nothing happens for kNoHandle.
[[nodiscard]] inline DosStatus CloseFileHandle(FileHandle& handle) {
  if (handle.value == kNoHandle) return {};
  DosHandle closing = handle.value;
  handle.value = kNoHandle;
  return Dos().close(closing);
}

/// Gives the handle up without closing it: the caller or the end of the process owns it now.
[[nodiscard]] inline DosHandle ReleaseFileHandle(FileHandle& handle) {
  DosHandle released = handle.value;
  handle.value = kNoHandle;
  return released;
}

}  // namespace quorveln
