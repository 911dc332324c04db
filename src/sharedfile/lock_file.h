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

/// Lets go of the lock; a failing close ends the run with the run-time I/O error.
void UnlockFile(DosHandle lock, std::string_view name);
