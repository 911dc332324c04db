#include "pages/display_lock.h"

DosStatus LockDisplayFiles(HeldLock& lock) { return LockFile(kHostLockName, lock); }

DosStatus UnlockDisplayFiles(HeldLock& lock) { return UnlockFile(lock); }
