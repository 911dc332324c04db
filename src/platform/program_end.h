#pragma once
// The end of the program with an exit code, and the message it may leave: on standard error,
// except on DOS, where it goes to standard output, the only stream COMMAND.COM redirects.

#include <string_view>

namespace quorveln {

[[noreturn]] void EndProgram(int exit_code);

/// Writes `line` and the system's line end to standard error (standard output on DOS); a failure
/// is ignored, because there is nowhere left to report it.
void WriteErrorLine(std::string_view line);

}  // namespace quorveln
