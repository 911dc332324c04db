/*
 * Ends the run through the DOS runtime, and sends a message as two handle writes, text before line
 * end.
 */
#include "dos_runtime/dos_interrupt.h"
#include "dos_runtime/dos_runtime.h"
#include "platform/program_end.h"

namespace quorveln {

void EndProgram(int exit_code) { FinishProgram(exit_code); }

void WriteErrorLine(std::string_view line) {
  WriteToHandle(kMessageHandle, line.data(), static_cast<uint16_t>(line.size()));
  WriteToHandle(kMessageHandle, "\r\n", 2);
}

}  // namespace quorveln
