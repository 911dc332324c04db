// The check on Linux and Windows: the run and the report in one program.

#include <memory>

#include "check/check_host.h"
#include "check/run_seen.h"
#include "platform/standard_output.h"

namespace quorveln {

HostCheck CheckHost(RunSequence make_bulletins) {
  auto seen = std::make_unique<RunSeen>();
  ForeseeRun(make_bulletins, seen.get());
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
