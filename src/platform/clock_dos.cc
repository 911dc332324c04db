#include "dos_runtime/dos_interrupt.h"
#include "platform/clock.h"

namespace {
bool g_fixed = false;
CalendarDate g_fixed_date;
ClockTime g_fixed_time;

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
}  // namespace

CalendarDate GetDate() {
  if (g_fixed) return g_fixed_date;
  DosRegisters regs;
  regs.ax = 0x2A00;
  (void)CallDos(regs);
  return CalendarDate{regs.cx, High(regs.dx), Low(regs.dx), Low(regs.ax)};
}

ClockTime GetTime() {
  if (g_fixed) return g_fixed_time;
  DosRegisters regs;
  regs.ax = 0x2C00;
  (void)CallDos(regs);
  return ClockTime{High(regs.cx), Low(regs.cx), High(regs.dx)};
}

void FixClock(const CalendarDate& date, const ClockTime& time) {
  g_fixed = true;
  g_fixed_date = date;
  g_fixed_time = time;
}

void UnfixClock() { g_fixed = false; }
