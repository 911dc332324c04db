#include "pages/display_lock.h"

#include "sharedfile/lock_file.h"

DosHandle LockDisplayFiles() { return LockFile(kDisplayLockName); }

void UnlockDisplayFiles(DosHandle lock) { UnlockFile(lock, kDisplayLockName); }
