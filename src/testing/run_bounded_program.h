#pragma once
// Runs one of our built programs for the robustness tests: within a time limit, so a hang fails
// the test instead of stalling the suite; optionally under a file-size limit (RLIMIT_FSIZE, with
// SIGXFSZ as a shell leaves it, so that the program must ignore it itself for a write past the
// limit to fail with EFBIG, as on a full disk); and with standard output and error read through
// pipes, which the file-size limit does not affect.
//
// Everything the child needs is prepared before the fork, so several threads can run programs at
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
  /// The most files the program may have open at once (ulimit -n); negative for no limit.
  int open_file_limit = -1;
  /// Runs the program as this user and group (a test run by root plays a sysop's account);
  /// negative for the test's own.
  int user = -1;
  /// After this the program is killed and `timed_out` is set.
  int timeout_seconds = 60;
  /// The program's one argument, if not empty ("--check").
  std::string argument;
};

struct BoundedRun {
  ProgramResult result;
  bool timed_out = false;
};

/// Runs `program` in `directory` with the options' argument, if any, and empty standard input.
BoundedRun RunBoundedProgram(const std::string& program, const std::string& directory,
                             const BoundedRunOptions& options);

/// Returns a sanitizer's report from the program's standard error, or empty if there is none.
std::string SanitizerReport(const std::string& standard_error);

}  // namespace quorveln
