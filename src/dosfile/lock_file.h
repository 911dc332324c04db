#pragma once
// Exclusive locks between the runs on a host's nodes, taken on a lock file of the program's own.
// The file is opened, or created the first time, and never removed, because every run must lock
// the same file for the lock to work. A lock is released when its handle is closed, or when the
// process ends if a run never released it.

#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// The lock for the whole host: the tally update and the writing of the display files each hold
/// it, one after the other.
inline constexpr std::string_view kHostLockName = "QUORVELN.LCK";

/// A held lock; it is released when it goes out of scope, unless kept to the end of the run.
struct HeldLock {
  FileHandle handle;
};

/// Waits for the lock on `name` and holds it in `lock`. On failure, returns the DOS error of the
/// open, create or lock that failed, and no lock is held.
DosStatus LockFile(std::string_view name, HeldLock* lock);

/// Releases the lock (does nothing if none is held) and returns the close's status.
DosStatus UnlockFile(HeldLock& lock);

/// Keeps the lock until the process ends, which releases it. Returns the handle that holds it,
/// or kNoHandle if none was held.
DosHandle KeepLockToEndOfRun(HeldLock& lock);

}  // namespace quorveln
