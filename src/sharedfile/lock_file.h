#pragma once
// Exclusive locks between the runs of a host's nodes, taken on a lock file of the system's own:
// opened, or created the first time, and never removed, since every run must lock the same
// file for the lock to mean anything. A lock goes with the handle's close, or with the process
// when a run dies.

#include <string_view>

#include "platform/dos_services.h"

/// Waits for the lock on `name` and gives the handle that holds it. A lock file that cannot be
/// opened or created, or a lock that fails, ends the run with the run-time I/O error.
DosHandle LockFile(std::string_view name);

/// As LockFile, but a lock that cannot be had gives kNoHandle instead of ending the run: for
/// the error log, whose entry matters more than keeping it apart from another node's.
DosHandle TryLockFile(std::string_view name);

/// Lets go of the lock (nothing for kNoHandle); a failing close ends the run with the run-time I/O
/// error.
void UnlockFile(DosHandle lock, std::string_view name);
