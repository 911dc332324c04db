#include "dosfile/lock_file.h"

#include <string>

DosStatus LockFile(std::string_view name, DosHandle* lock) {
  std::string dos_name(name);
  *lock = kNoHandle;
  uint16_t error = Dos().open(dos_name.c_str(), kAccessRead, lock);
  if (error == kDosFileNotFound) error = Dos().create(dos_name.c_str(), 0, lock);
  if (error != 0) {
    *lock = kNoHandle;
    return {error};
  }
  error = Dos().lock(*lock);
  if (error != 0) {
    Dos().close(*lock);
    *lock = kNoHandle;
  }
  return {error};
}

DosStatus UnlockFile(DosHandle lock) {
  if (lock == kNoHandle) return {};
  return {Dos().close(lock)};
}
