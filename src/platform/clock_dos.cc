/*
 * Asks DOS for the date (function 2Ah) and the time (2Ch) and unpacks the byte-sized fields from
 * its registers.
 */
#include "dos_runtime/dos_interrupt.h"
#include "platform/clock.h"

namespace quorveln {

namespace {
uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
}  // namespace

CalendarDate NativeDate() {
  DosRegisters regs;
  regs.ax = 0x2A00;
  (void)CallDos(regs);
  // The year fills CX; the rest are bytes: DX = 0C1Fh is month 12, day 31.
  return CalendarDate{regs.cx, High(regs.dx), Low(regs.dx), Low(regs.ax)};
}

ClockTime NativeTime() {
  DosRegisters regs;
  regs.ax = 0x2C00;
  (void)CallDos(regs);
  return ClockTime{High(regs.cx), Low(regs.cx), High(regs.dx), Low(regs.dx)};
}

}  // namespace quorveln
