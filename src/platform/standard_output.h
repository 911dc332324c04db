#pragma once
// Standard output, for the text the sysop asks for on the command line (help, version). A run
// started by the host writes nothing there.

#include <string_view>

namespace quorveln {

/// Writes `line` and the system's line end to standard output. False when standard output
/// refused it (closed, a full disk).
[[nodiscard]] bool WriteOutputLine(std::string_view line);

/// DOS only, for QVCHECK.EXE's report: whether standard output is the console's screen rather
/// than a file, a pipe or another device; false when DOS cannot tell.
bool OutputIsScreen();

}  // namespace quorveln
