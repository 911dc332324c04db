/*
 * Takes a lock by opening a file and locking its handle, and lets it go by closing that handle.
 * Both ways of locking share TakeLock: LockFile ends the run on its error, while TryLockFile drops
 * the error and hands back the handle alone.
 */
#include "sharedfile/lock_file.h"

#include <string>

#include "platform/io_status.h"
#include "platform/runtime_error.h"

namespace {

// Gives 0 and the handle that holds the lock, or the DOS error of the step that failed.
uint16_t TakeLock(std::string_view name, DosHandle* handle) {
  std::string dos_name(name);
  *handle = kNoHandle;
  uint16_t error = Dos().open(dos_name.c_str(), kAccessRead, handle);
  // Only a missing file is created; another open error goes back to the caller.
  if (error == kStatusFileNotFound) error = Dos().create(dos_name.c_str(), 0, handle);
  if (error != 0) return error;
  error = Dos().lock(*handle);
  if (error != 0) {
    // Closed here because the caller gets no handle to close after a failed lock.
    Dos().close(*handle);
    *handle = kNoHandle;
  }
  return error;
}

}  // namespace

DosHandle LockFile(std::string_view name) {
  DosHandle handle = kNoHandle;
  if (uint16_t error = TakeLock(name, &handle)) RunTimeIoError(error, name);
  return handle;
}

DosHandle TryLockFile(std::string_view name) {
  DosHandle handle = kNoHandle;
  TakeLock(name, &handle);
  return handle;
}

void UnlockFile(DosHandle lock, std::string_view name) {
  if (lock == kNoHandle) return;
  if (uint16_t error = Dos().close(lock)) RunTimeIoError(error, name);
}
