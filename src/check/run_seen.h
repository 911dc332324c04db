#pragma once
// What the check knows once the run's sequence has run over the foreseeing table: the run's
// values, what it reached, wrote and left, and how it ends. The report is written from this
// alone, so that on DOS, where the run and the findings do not fit in one program's code, one
// program can run the run and hand what it saw to another that writes the report.

#include <string>

#include "check/check_host.h"
#include "check/foreseeing_calls.h"
#include "check/run_values.h"
#include "common/run_failure.h"
#include "input/read_config_file.h"
#include "tally/new_user_tally.h"

namespace quorveln {

struct RunSeen {
  RunValues run;          // its config_lines is `lines`
  ConfigFileLines lines;  // the configuration's whole lines
  ForeseeingCalls foreseeing;
  StoredTally stored;  // the stored tally as the run finds it, by the tally's own reader
  bool stored_read = false;
  RunFailure failure;    // what the sequence returned
  RunFailure end;        // how the run ends, after the error log
  std::string log_path;  // the node's activity log, once the run knows the node
};

/// Runs `make_bulletins` and the run's failure path over the foreseeing table into `seen`, which
/// starts fresh. Changes nothing on the disk and draws nothing.
void ForeseeRun(RunSequence make_bulletins, RunSeen* seen);

/// The report of what `seen` tells, the verdict last: every file the run reached with what it
/// read from it and the findings about that, what it would leave, and how it would end. It only
/// reads the disk, through the installed table.
HostCheck ReportRun(const RunSeen& seen);

}  // namespace quorveln
