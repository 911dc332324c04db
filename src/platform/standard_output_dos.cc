/*
 * Writes lines to DOS handle 1 and asks DOS whether that handle is the screen.
 */
#include "dos_runtime/dos_interrupt.h"
#include "platform/standard_output.h"

namespace quorveln {

bool WriteOutputLine(std::string_view line) {
  constexpr uint16_t kStandardOutput = 1;
  return WriteHandleFully(kStandardOutput, line.data(), static_cast<uint16_t>(line.size())) &&
         WriteHandleFully(kStandardOutput, "\r\n", 2);
}

bool OutputIsScreen() {
  // IOCTL's device information: a character device that is the console's output.
  constexpr uint16_t kCharacterDevice = 0x80;
  constexpr uint16_t kConsoleOutput = 0x02;
  DosRegisters regs;
  regs.ax = 0x4400;
  regs.bx = 1;
  if (!CallDos(regs)) return false;
  // Both bits must be set: for a file the low bits hold the drive number, so drive C (2) also sets
  // 02h.
  return (regs.dx & (kCharacterDevice | kConsoleOutput)) == (kCharacterDevice | kConsoleOutput);
}

}  // namespace quorveln
