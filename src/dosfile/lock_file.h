#pragma once
// Exclusive locks between the runs of a host's nodes, taken on a lock file of the system's own:
// opened, or created the first time, and never removed, since every run must lock the same
// file for the lock to mean anything. A lock goes with the handle's close, or with the process
// when a run ends without letting go of it.

#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_services.h"

/// The lock of the whole host: the tally's update and the making of the display files each
/// hold it, one after the other.
inline constexpr std::string_view kHostLockName = "QUORVELN.LCK";

/// Waits for the lock on `name` and gives in `*lock` the handle that holds it; kNoHandle and the
/// DOS error of the open, create or lock that failed.
DosStatus LockFile(std::string_view name, DosHandle* lock);

/// Lets go of the lock (nothing for kNoHandle); the status of the close.
DosStatus UnlockFile(DosHandle lock);
