// Linked only into QVMEMORY.EXE: at the end of the run, the peak heap and stack use are written
// to QVMEMORY.TXT in the current directory for the build's measurements.

#include <cstddef>

#include "dos_runtime/dos_interrupt.h"
#include "dos_runtime/dos_runtime.h"

namespace quorveln {

namespace {

char* AppendText(char* out, const char* text) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

char* AppendNumber(char* out, size_t value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

}  // namespace

void ReportMemoryUse(size_t heap_peak, size_t heap_size, size_t stack_peak, size_t stack_size) {
  char report[96];
  char* out = AppendText(report, "heap peak ");
  out = AppendNumber(out, heap_peak);
  out = AppendText(out, " of ");
  out = AppendNumber(out, heap_size);
  out = AppendText(out, "\r\nstack peak ");
  out = AppendNumber(out, stack_peak);
  out = AppendText(out, " of ");
  out = AppendNumber(out, stack_size);
  out = AppendText(out, "\r\n");
  DosRegisters regs;
  regs.ax = 0x3C00;
  regs.dx = NearOffset("QVMEMORY.TXT");
  if (!CallDos(regs)) return;
  uint16_t handle = regs.ax;
  WriteToHandle(handle, report, static_cast<uint16_t>(out - report));
  regs = DosRegisters{};
  regs.ax = 0x3E00;
  regs.bx = handle;
  (void)CallDos(regs);
}

}  // namespace quorveln
