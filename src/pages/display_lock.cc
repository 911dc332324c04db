/*
 * Takes and releases the display-file lock through the lock file kHostLockName.
 */
#include "pages/display_lock.h"

namespace quorveln {

DosStatus LockDisplayFiles(HeldLock* lock) { return LockFile(kHostLockName, lock); }

DosStatus UnlockDisplayFiles(HeldLock& lock) { return UnlockFile(lock); }

}  // namespace quorveln
