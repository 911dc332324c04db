#pragma once
// One run of the program, from the console's start to the exit code.

#include "check/run_values.h"
#include "common/run_failure.h"
#include "console/console.h"
#include "dosfile/lock_file.h"

namespace quorveln {

/// Runs the program once and returns its exit code: 0, also after a failure written to the
/// error log, or the status of a run-time I/O error. Nothing called from here ends the run.
int RunQuorveln();

/// Does everything between the banner and the end: reads the host, counts the caller, writes
/// the display files. Returns the first failure, which the caller logs or reports; `run` holds
/// what the run read so far. The display files' lock is taken into `*display_lock`; after a
/// failure while it is held it stays held, for the caller to let go once the failure is logged.
RunFailure MakeBulletins(Console& console, RunValues& run, HeldLock* display_lock);

/// MakeBulletins with the console off, as --check runs it.
RunFailure MakeBulletinsUnseen(RunValues& run);

}  // namespace quorveln
