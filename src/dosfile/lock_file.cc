#include "dosfile/lock_file.h"

#include <string>

namespace quorveln {

DosStatus LockFile(std::string_view name, HeldLock* lock) {
  std::string dos_name(name);
  // A lock file that opens but cannot be locked is closed again when this goes out of scope.
  FileHandle taking;
  DosStatus opened = Dos().open(dos_name.c_str(), kAccessRead, &taking.value);
  if (opened.code == kDosFileNotFound) opened = Dos().create(dos_name.c_str(), 0, &taking.value);
  if (opened.failed()) {
    taking.value = kNoHandle;
    return opened;
  }
  if (DosStatus locked = Dos().lock(taking.value); locked.failed()) return locked;
  lock->handle.value = ReleaseFileHandle(taking);
  return {};
}

DosStatus UnlockFile(HeldLock& lock) { return CloseFileHandle(lock.handle); }

DosHandle KeepLockToEndOfRun(HeldLock& lock) { return ReleaseFileHandle(lock.handle); }

}  // namespace quorveln
