#pragma once
// Starts another program and waits for it to end. The DOS program's --check is a separate
// program next to it, started this way. Only the DOS build has this.

#include <cstddef>
#include <cstdint>

namespace quorveln {

/// Room for a full DOS path and its NUL.
inline constexpr size_t kChildPathSize = 128;

struct ChildOutcome {
  uint16_t error = 0;     // 0, or the DOS error code of the load (2: no such program)
  uint8_t exit_code = 0;  // the program's exit code, when `error` is 0
};

/// Writes into `path` the full name of `file_name` in the directory this program was started
/// from, taken from the full program name DOS writes after the environment ("C:\QUORVELN\" and
/// `file_name`). If DOS wrote no name or the result would not fit, writes just `file_name`, to
/// be looked for in the current directory.
void NameBesideProgram(const char* file_name, char (&path)[kChildPathSize]);

/// Loads and runs the program `path` with an empty command line, this program's environment and
/// its standard handles, and waits for it to end (function 4Bh, then 4Dh).
[[nodiscard]] ChildOutcome RunChildProgram(const char* path);

}  // namespace quorveln
