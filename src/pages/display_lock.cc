#include "pages/display_lock.h"

#include <string>

#include "platform/io_status.h"
#include "platform/runtime_error.h"

DosHandle LockDisplayFiles() {
  std::string name(kDisplayLockName);
  DosHandle handle = kNoHandle;
  // Opened, or created the first time, and never removed: every run must lock the same file.
  uint16_t error = Dos().open(name.c_str(), kAccessRead, &handle);
  if (error == kStatusFileNotFound) error = Dos().create(name.c_str(), 0, &handle);
  if (error != 0) RunTimeIoError(error, kDisplayLockName);
  error = Dos().lock(handle);
  if (error != 0) {
    Dos().close(handle);
    RunTimeIoError(error, kDisplayLockName);
  }
  return handle;
}

void UnlockDisplayFiles(DosHandle lock) {
  if (uint16_t error = Dos().close(lock)) RunTimeIoError(error, kDisplayLockName);
}
