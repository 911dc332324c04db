#include "check/check_host.h"
#include "check/foreseeing_calls.h"
#include "check/run_seen.h"
#include "dosfile/lock_file.h"
#include "errors/error_log.h"
#include "platform/dos_services.h"
#include "tally/new_user_tally.h"

namespace quorveln {

void ForeseeRun(RunSequence make_bulletins, RunSeen* seen) {
  seen->run.config_lines = &seen->lines;
  // The stored tally is read first, by the tally's own reader, for what the report says of it.
  {
    ForeseeingCalls untouched;
    ScopedForeseeingCalls installed(untouched, Dos());
    seen->stored_read = !ReadStoredTally(&seen->stored).failed();
  }
  ScopedForeseeingCalls installed(seen->foreseeing, Dos());
  seen->failure = make_bulletins(seen->run);
  HeldLock log_lock;
  seen->end = EndWithLogEntry(seen->failure, &log_lock);
  // The node is read by the run once it has the host's records.
  if (seen->run.host_stats_read) {
    seen->log_path = ActivityLogPath(seen->run.config.activity_dir.view(), seen->run.node);
  }
}

}  // namespace quorveln
