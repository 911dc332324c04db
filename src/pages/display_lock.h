#pragma once
// Runs on several nodes of a host may end at the same moment, and each rewrites the same display
// files in place. Two rewrites of one file at once interleave their blocks: the file then holds
// parts of two pages, or runs of zero bytes where one run's create cut the file under the other's
// writes, and an append can land in the middle of another run's totals page. So the display
// files are made under an exclusive lock, from display file 1's create to display file 2's
// close. The lock is taken on QUORVELN.LCK, never on a display file, so the host's readers are
// never held up; the tally's update takes the same lock file, but lets go of it before the pages
// are made. The lock goes with the process when a run dies.

#include <string_view>

#include "dosfile/lock_file.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// Waits for the display-file lock and holds it in `lock`; the failure of the lock file's open,
/// create or lock.
DosStatus LockDisplayFiles(HeldLock* lock);

/// Lets go of the lock; the status of the close.
DosStatus UnlockDisplayFiles(HeldLock& lock);

}  // namespace quorveln
