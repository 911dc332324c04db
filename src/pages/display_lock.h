#pragma once
// Runs on several nodes of a host may finish at the same moment, and each rewrites the same
// display files in place. Two rewrites of one file at once interleave their blocks: the file
// then holds parts of two pages, or runs of zero bytes where one run's create cut the file under
// the other's writes, and an append can land in the middle of another run's totals page. So the
// display files are written under an exclusive lock, from display file 1's create to display
// file 2's close. The lock is taken on QUORVELN.LCK, never on a display file, so the host's
// readers are never held up. The tally update takes the same lock file, but releases it before
// the pages are written. If a run dies, the system releases its lock.

#include <string_view>

#include "dosfile/lock_file.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// Waits for the display-file lock and holds it in `lock`. On failure, returns the failure of
/// the lock file's open, create or lock.
DosStatus LockDisplayFiles(HeldLock* lock);

/// Releases the lock and returns the close's status.
DosStatus UnlockDisplayFiles(HeldLock& lock);

}  // namespace quorveln
