#pragma once
// What each system does to start a program of ours and wait for it (start_program_posix.cc,
// start_program_win32.cc); run_program.cc does the rest, the same everywhere.

#include <cstdint>
#include <string>

#include "testing/run_program.h"

namespace quorveln {

struct StartedProgram {
  intptr_t process = 0;      // the system's process id or handle; 0: not started
  uint32_t start_error = 0;  // the system's error of the last failed start
};

/// Starts `run` with standard input empty and standard output and error going to the two
/// files, created afresh.
StartedProgram StartProgram(const ProgramRun& run, const std::string& out_path,
                            const std::string& err_path);

/// Waits for the program and fills `exit_code` and `signal` of `result`; gives a note for the
/// end of standard error on why it did not exit normally, or nothing.
std::string WaitForProgram(const StartedProgram& started, ProgramResult* result);

}  // namespace quorveln
