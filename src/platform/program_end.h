#pragma once
// The end of the program with an exit code, and the one line it may leave on standard error.

#include <string_view>

namespace quorveln {

[[noreturn]] void EndProgram(int exit_code);

/// Writes `line` and the system's line end to standard error; a failure is ignored, because
/// there is nowhere left to report it.
void WriteErrorLine(std::string_view line);

}  // namespace quorveln
