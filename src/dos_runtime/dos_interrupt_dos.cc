/*
 * Wraps the DOS calls for file search, attributes, handle output and process exit; each wrapper
 * loads the registers, goes through CallDos and turns carry and AX into its result.
 */
#include "dos_runtime/dos_interrupt.h"

namespace quorveln {

bool CallDos(DosRegisters& regs) {
  uint8_t carry;
  // The carry flag is saved right after the interrupt, before other instructions can change it.
  // The memory clobber makes the compiler store buffers before the call and reload them
  // afterwards.
  asm volatile("int $0x21\n\tsetc %6"
               : "+a"(regs.ax), "+b"(regs.bx), "+c"(regs.cx), "+d"(regs.dx), "+S"(regs.si),
                 "+D"(regs.di), "=qm"(carry)
               :
               : "cc", "memory");
  return carry == 0;
}

uint16_t FindFirstEntry(const char* name, uint16_t attributes, uint8_t* record) {
  DosRegisters regs;
  // The transfer area must be set before the search, which writes its result there.
  regs.ax = 0x1A00;
  regs.dx = NearOffset(record);
  (void)CallDos(regs);
  regs = DosRegisters{};
  regs.ax = 0x4E00;
  regs.cx = attributes;
  regs.dx = NearOffset(name);
  return CallDos(regs) ? 0 : regs.ax;
}

uint16_t GetAttributes(const char* name, uint16_t* attributes) {
  DosRegisters regs;
  regs.ax = 0x4300;
  regs.dx = NearOffset(name);
  // On failure *attributes is left as it was.
  if (!CallDos(regs)) return regs.ax;
  *attributes = regs.cx;
  return 0;
}

bool WriteHandleFully(uint16_t handle, const char* bytes, uint16_t count) {
  DosRegisters regs;
  regs.ax = 0x4000;
  regs.bx = handle;
  regs.cx = count;
  regs.dx = NearOffset(bytes);
  // On a full disk DOS clears carry yet reports fewer bytes in AX, so both are checked.
  return CallDos(regs) && regs.ax == count;
}

void WriteToHandle(uint16_t handle, const char* bytes, uint16_t count) {
  (void)WriteHandleFully(handle, bytes, count);
}

void TerminateProcess(uint8_t exit_code) {
  DosRegisters regs;
  // Exit code 3 gives AX = 4C03h.
  regs.ax = static_cast<uint16_t>(0x4C00 | exit_code);
  (void)CallDos(regs);
  __builtin_unreachable();
}

}  // namespace quorveln
