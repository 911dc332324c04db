// The DOS program's --check is QVCHECK.EXE, a separate program next to QUORVELN.EXE, because
// the check and the run do not fit in one 64 KiB code segment. It is started from the directory
// QUORVELN.EXE was started from, so that a node's batch file can call either one from anywhere,
// and its exit code is passed on.

#include "check/check_host.h"
#include "errors/run_time_error.h"
#include "platform/child_program.h"
#include "platform/program_end.h"

namespace quorveln {

int ShowHostCheck(RunSequence /*make_bulletins*/) {
  char path[kChildPathSize];
  NameBesideProgram("QVCHECK.EXE", path);
  ChildOutcome outcome = RunChildProgram(path);
  if (outcome.error == 0) return outcome.exit_code;
  // Without it there is no check. The run's own message names the file, and the DOS error code
  // becomes the exit code, as after any failed file operation.
  WriteErrorLine("quorveln: --check runs QVCHECK.EXE, which belongs beside QUORVELN.EXE");
  ReportRunTimeError(outcome.error, path);
  return outcome.error;
}

}  // namespace quorveln
