#pragma once
// Runs a built program of ours in a directory with extra environment variables, for the tests
// that treat a whole run as the unit.

#include <string>
#include <utility>
#include <vector>

namespace quorveln {

struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit normally (a signal)
  int signal = 0;
  std::string standard_output;
  std::string standard_error;
};

struct ProgramRun {
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;
  std::vector<std::pair<std::string, std::string>> environment;
};

/// Runs `program` with `arguments` in `directory`, with empty standard input and the test's
/// environment plus `environment` (name, value; an empty value unsets the name).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::pair<std::string, std::string>>& environment);

/// Starts every run before waiting for any, so that they overlap as runs on a host's nodes do,
/// and returns the results in the order of `runs`.
std::vector<ProgramResult> RunProgramsAtOnce(const std::vector<ProgramRun>& runs);

/// The path of the test binary itself, for tests that start copies of it.
std::string TestBinaryPath();

}  // namespace quorveln
