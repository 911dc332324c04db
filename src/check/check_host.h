#pragma once
// quorveln --check: tells the sysop what a run in the current directory would do, one finding
// per line, ending with the verdict. It is the run itself: the run's own sequence runs over a
// table of DOS calls that foresees instead of writing (check/foreseeing_calls.h), so its report
// cannot drift from what a run does. It writes, creates, renames and locks nothing, and draws
// nothing on the console.

#include <string>
#include <vector>

#include "check/run_values.h"
#include "common/run_failure.h"

namespace quorveln {

struct HostCheck {
  std::vector<std::string> lines;  // the findings, the verdict last
  bool run_succeeds = false;
  // The run would end as a success, exit code 0, but publish bulletins that are wrong (colour
  // codes that name no colour, figures read past a file's end, a mark before the board name).
  bool bulletins_wrong = false;
  // No question that changes nothing tells how the run would go (another process holds a lock
  // the run waits for); the verdict says why, and what the run would do either way.
  bool cannot_foresee = false;
};

/// The check's own exit code where it cannot foresee the run.
inline constexpr int kCannotForeseeExitCode = 3;

/// The run's own sequence, which the check runs: MakeBulletins with the console off.
using RunSequence = RunFailure (*)(RunValues& run);

/// Runs `make_bulletins` and the run's failure path over the foreseeing table, and tells what
/// the run read and did: every file it reached (the path as written, where it is here, its
/// size) with what the run read from it and the findings about that, what the run would leave,
/// and the verdict: success, success with wrong bulletins, or the error-log entry or run-time
/// error the run would stop with.
HostCheck CheckHost(RunSequence make_bulletins);

/// Writes CheckHost's lines to standard output. Returns the check's own exit code, as
/// CheckExitCode tells it (1 too if writing to standard output failed).
[[nodiscard]] int ShowHostCheck(RunSequence make_bulletins);

/// The check's own exit code: 0 if a run would succeed with correct bulletins, and 1 if it
/// would stop with an error-log entry or a run-time error or publish wrong bulletins, and
/// kCannotForeseeExitCode where it cannot foresee the run. The verdict line tells the run's exit
/// code, which differs.
[[nodiscard]] int CheckExitCode(const HostCheck& check);

}  // namespace quorveln
