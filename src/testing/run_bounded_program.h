#pragma once
// Runs a built program of ours the way the robustness tests need it: within a time limit, so a
// hang fails the test instead of stalling the suite; optionally under a file-size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past the limit fails with EFBIG as on a full
// disk); with standard output and error read through pipes, which no file-size limit touches.
//
// Everything the child needs is prepared before the fork, so several threads may run programs at
// once.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/run_program.h"

namespace quorveln {

struct BoundedRunOptions {
  /// Added to the test's environment (name, value); an empty value unsets the name.
  std::vector<std::pair<std::string, std::string>> environment;
  /// The largest file the program may write, in bytes; negative for no limit.
  int64_t file_size_limit = -1;
  /// Past this the program is killed and `timed_out` set.
  int timeout_seconds = 60;
};

struct BoundedRun {
  ProgramResult result;
  bool timed_out = false;
};

/// Runs `program` without arguments in `directory`, standard input empty.
BoundedRun RunBoundedProgram(const std::string& program, const std::string& directory,
                             const BoundedRunOptions& options);

/// A sanitizer's report in the program's standard error, or empty when there is none.
std::string SanitizerReport(const std::string& standard_error);

}  // namespace quorveln
