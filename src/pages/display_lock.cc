#include "pages/display_lock.h"

DosStatus LockDisplayFiles(DosHandle* lock) { return LockFile(kHostLockName, lock); }

DosStatus UnlockDisplayFiles(DosHandle lock) { return UnlockFile(lock); }
