#pragma once
// Another program started from this one and waited for, for the DOS program's --check, which
// is a program of its own beside it. Only the DOS build has it.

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
/// from, as DOS wrote this program's own full name after the environment ("C:\QUORVELN\" and
/// `file_name`); just `file_name`, looked for in the current directory, when DOS wrote none or
/// the whole would not fit.
void NameBesideProgram(const char* file_name, char (&path)[kChildPathSize]);

/// Loads and runs the program `path` with an empty command line and this program's
/// environment, standard handles and all, and waits for its end (function 4Bh, then 4Dh).
[[nodiscard]] ChildOutcome RunChildProgram(const char* path);

}  // namespace quorveln
