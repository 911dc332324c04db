#include "sharedfile/lock_file.h"

#include <string>

#include "platform/io_status.h"
#include "platform/runtime_error.h"

DosHandle LockFile(std::string_view name) {
  std::string dos_name(name);
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().open(dos_name.c_str(), kAccessRead, &handle);
  if (error == kStatusFileNotFound) error = Dos().create(dos_name.c_str(), 0, &handle);
  if (error != 0) RunTimeIoError(error, name);
  error = Dos().lock(handle);
  if (error != 0) {
    Dos().close(handle);
    RunTimeIoError(error, name);
  }
  return handle;
}

void UnlockFile(DosHandle lock, std::string_view name) {
  if (uint16_t error = Dos().close(lock)) RunTimeIoError(error, name);
}
