#pragma once
// One run of the program, from the console's start to the exit code.

/// Runs the program once and returns its exit code: 0, also after a failure written to the
/// error log, or the status of a run-time I/O error. Nothing called from here ends the run.

namespace quorveln {

int RunQuorveln();

}  // namespace quorveln
