#pragma once
// quorveln --check: tells the sysop what a run in the current directory would do, one finding
// per line in the order a run works, ending with the verdict. It reads the files with the run's
// own readers and translates paths with the run's own code, so its report cannot drift from what
// a run does. It writes, creates, renames and locks nothing, and draws nothing on the console.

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

/// Follows the steps of a run as far as a run would get: the configuration lines with their
/// meaning and warnings, every file a run opens (the path as written, where it is here, its
/// size), the host's figures, the node, the tally, the colours, the display files, and the
/// verdict: success, success with wrong bulletins, or the error-log message or run-time error the
/// run would stop with (the run-time error on QUORVELN.ERR if the entry cannot be written).
HostCheck CheckHost();

/// Writes CheckHost's lines to standard output. Returns 0 if a run would succeed with correct
/// bulletins, and 1 if it would stop with an error or publish wrong bulletins (or if writing to
/// standard output failed).
[[nodiscard]] int ShowHostCheck();

}  // namespace quorveln
