#pragma once
// quorveln --check: what a run in the current directory would do, told to the sysop one finding
// a line and in the order of a run, ending with the verdict. It reads the files with the run's
// own readers and looks paths up with the run's own translation, so what it tells cannot drift
// from what a run does; it writes, creates, renames and locks nothing, and draws nothing on the
// console.

#include <string>
#include <vector>

namespace quorveln {

struct HostCheck {
  std::vector<std::string> lines;  // the findings, the verdict last
  bool run_succeeds = false;
  // The run would end as a success, exit code 0, but publish bulletins that are wrong (colour
  // codes that name no colour, figures read past a file's end, a mark before the board name).
  bool bulletins_wrong = false;
};

/// Walks the steps of a run as far as a run would get: the configuration lines with their
/// meaning and warnings, every file a run opens (the path as written, where it is here, its
/// size), the host's figures, the node, the tally, the colours, the display files, and the
/// verdict: success, success with wrong bulletins, or the error-log message or run-time error the
/// run would stop with (the run-time error on QUORVELN.ERR when the entry cannot be written).
HostCheck CheckHost();

/// Writes CheckHost's lines to standard output. Gives 0 when a run would succeed with bulletins
/// as meant, 1 when it would stop with an error or publish wrong bulletins (or standard output
/// refused the lines).
[[nodiscard]] int ShowHostCheck();

}  // namespace quorveln
