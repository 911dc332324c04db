// The check on Linux and Windows: the run and the report in one program.

#include <memory>

#include "check/check_host.h"
#include "check/foreseeing_calls.h"
#include "check/run_seen.h"
#include "platform/standard_output.h"

namespace quorveln {

HostCheck CheckHost(RunSequence make_bulletins) {
  auto seen = std::make_unique<RunSeen>();
  ForeseeRun(make_bulletins, seen.get());
  // The findings only read, but they read by the run's own readers, some of which may write
  // (the resume record's reader gives its room back on a full disk): should one ever be called
  // there, it runs over a table that foresees, so that the check changes nothing.
  ForeseeingCalls untouched;
  ScopedForeseeingCalls installed(untouched, Dos());
  return ReportRun(*seen);
}

int ShowHostCheck(RunSequence make_bulletins) {
  HostCheck check = CheckHost(make_bulletins);
  for (const std::string& line : check.lines) {
    if (!WriteOutputLine(line)) return 1;
  }
  return CheckExitCode(check);
}

}  // namespace quorveln
