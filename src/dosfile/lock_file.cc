#include "dosfile/lock_file.h"

#include <string>

DosStatus LockFile(std::string_view name, DosHandle* lock) {
  std::string dos_name(name);
  *lock = kNoHandle;
  DosStatus opened = Dos().open(dos_name.c_str(), kAccessRead, lock);
  if (opened.code == kDosFileNotFound) opened = Dos().create(dos_name.c_str(), 0, lock);
  if (opened.failed()) {
    *lock = kNoHandle;
    return opened;
  }
  DosStatus locked = Dos().lock(*lock);
  if (locked.failed()) {
    // The lock's failure is the answer; the handle holds nothing worth a close's error.
    (void)Dos().close(*lock);
    *lock = kNoHandle;
  }
  return locked;
}

DosStatus UnlockFile(DosHandle lock) {
  if (lock == kNoHandle) return {};
  return Dos().close(lock);
}
