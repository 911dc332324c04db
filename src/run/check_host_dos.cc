// The DOS program goes without --check: the check's text would take the code segment past its
// 64 KiB beside the run itself. The Linux and Windows programs check a DOS host's files as well,
// from a machine that sees its disk.

#include "platform/standard_output.h"
#include "run/check_host.h"
#include "run/command_line.h"

namespace {

constexpr const char* kNotHere =
    "quorveln: --check is not in the DOS program; run the Linux or Windows program's --check "
    "on the host's files";

}  // namespace

HostCheck CheckHost() { return HostCheck{{kNotHere}, false}; }

int ShowHostCheck() {
  (void)WriteOutputLine(kNotHere);
  return kExitUsageError;
}
