#pragma once
// What the freestanding DOS runtime provides to the DOS platform files beyond the C++ language:
// where the program was started from and how it ends.

#include <cstddef>
#include <cstdint>

namespace quorveln {

/// The segment of our program segment prefix, as DOS gave it at start.
uint16_t ProgramSegmentPrefix();

/// Where the prefix holds the segment of the environment block.
inline constexpr uint16_t kEnvironmentSegmentOffset = 0x2C;
/// DOS keeps an environment block under 32 KiB.
inline constexpr uint16_t kEnvironmentLimit = 0x8000;

/// Runs what was registered with atexit, the last first, then ends the process with
/// `exit_code`.
[[noreturn]] void FinishProgram(int exit_code);

/// Writes `message` (one line, without its end) where the programs' messages go (standard
/// output) and ends the process with `exit_code`, running nothing registered with atexit: for
/// failures of the runtime itself.
[[noreturn]] void AbandonProgram(const char* message, uint8_t exit_code);

/// Called by FinishProgram with the peak heap and stack use of the run, in bytes. The program's
/// own version does nothing; a measuring build links one that records them.
void ReportMemoryUse(size_t heap_peak, size_t heap_size, size_t stack_peak, size_t stack_size);

}  // namespace quorveln
