#pragma once
// Exclusive locks between the runs of a host's nodes, taken on a lock file of the system's own:
// opened, or created the first time, and never removed, since every run must lock the same
// file for the lock to mean anything. A lock goes with the handle's close, or with the process
// when a run ends without letting go of it.

#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// The lock of the whole host: the tally's update and the making of the display files each
/// hold it, one after the other.
inline constexpr std::string_view kHostLockName = "QUORVELN.LCK";

/// A held lock; it lets go when it goes out of scope, unless kept to the end of the run.
struct HeldLock {
  FileHandle handle;
};

/// Waits for the lock on `name` and holds it in `lock`; the DOS error of the open, create or
/// lock that failed, and then nothing is held.
DosStatus LockFile(std::string_view name, HeldLock* lock);

/// Lets go of the lock (nothing when none is held); the status of the close.
DosStatus UnlockFile(HeldLock& lock);

/// Keeps the lock to the end of the process, which lets go of it; the handle that holds it, or
/// kNoHandle when none was held.
DosHandle KeepLockToEndOfRun(HeldLock& lock);

}  // namespace quorveln
