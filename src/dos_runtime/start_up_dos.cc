// The start and the end of the DOS program. DOS loads the image with CS at the code segment and
// SS at the data segment (the MZ header asks for this), SP at the top of the stack and
// DS = ES = the PSP. We set DS = ES = SS, the single flat 64 KiB space the compiler's code
// assumes, clear the upper half of ESP (the code addresses the stack with 32-bit registers), and
// continue in C++.
//
// Before that, DOS's critical-error handler (INT 24h) is replaced by one that answers "fail".
// The program runs unattended after a call, so a disk error must fail the DOS call that hit it
// (DOS error 83, which ends the run like any failed file operation) instead of stopping the node
// at an "Abort, Retry, Fail?" prompt that nobody is there to answer. DOS restores its own
// handler when the program ends.

#include <cstdint>
#include <cstring>

#include "dos_runtime/command_tail.h"
#include "dos_runtime/dos_interrupt.h"
#include "dos_runtime/dos_runtime.h"
#include "dos_runtime/far_memory.h"
#include "dos_runtime/heap_dos.h"

// Placed by the linker script (dos_program.ld).
extern "C" {
extern uint8_t __bss_start[];
extern uint8_t __bss_end[];
extern uint8_t __stack_bottom[];
extern uint8_t __stack_top[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
}

int main(int argc, char** argv);

asm(R"(
    .section .text.start, "ax", @progbits
    .globl _start
_start:
    movw %ds, %bx
    pushw %cs
    popw %ds
    movw $FailCriticalError, %dx
    movw $0x2524, %ax
    int $0x21
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movl $__stack_top, %esp
    cld
    movzwl %bx, %eax
    pushl %eax
    calll StartProgram

FailCriticalError:
    movb $3, %al
    iretw
)");

namespace quorveln {
namespace {

constexpr uint16_t kCommandTailOffset = 0x80;
constexpr uint8_t kStackPaint = 0xA5;
// How much StartProgram's own frame may use below the stack pointer while it paints.
constexpr uintptr_t kPaintMargin = 256;
constexpr int kMaxExitHandlers = 8;

uint16_t g_psp_segment = 0;
void (*g_exit_handlers[kMaxExitHandlers])();
int g_exit_handler_count = 0;
ProgramArguments g_arguments;
char g_program_name[] = "QUORVELN";

// Fills the unused stack with a pattern, so that the end of the run can tell how deep the stack
// went.
void PaintStack() {
  uintptr_t stack_pointer;
  asm volatile("movl %%esp, %0" : "=r"(stack_pointer));
  uintptr_t bottom = reinterpret_cast<uintptr_t>(__stack_bottom);
  uintptr_t limit = stack_pointer - kPaintMargin;
  if (limit > bottom) std::memset(__stack_bottom, kStackPaint, limit - bottom);
}

size_t StackPeak() {
  uint8_t* deepest = __stack_bottom;
  while (deepest < __stack_top && *deepest == kStackPaint) ++deepest;
  return __stack_top - deepest;
}

void ReadArguments() {
  uint8_t tail[128];
  uint8_t length = PeekFarByte(g_psp_segment, kCommandTailOffset);
  for (int i = 0; i < length && i < 127; ++i) {
    tail[i] = PeekFarByte(g_psp_segment, static_cast<uint16_t>(kCommandTailOffset + 1 + i));
  }
  SplitCommandTail(tail, length, g_program_name, &g_arguments);
}

}  // namespace

uint16_t ProgramSegmentPrefix() { return g_psp_segment; }

void FinishProgram(int exit_code) {
  while (g_exit_handler_count > 0) g_exit_handlers[--g_exit_handler_count]();
  ReportMemoryUse(HeapPeak(), HeapSize(), StackPeak(), __stack_top - __stack_bottom);
  TerminateProcess(static_cast<uint8_t>(exit_code));
}

void AbandonProgram(const char* message, uint8_t exit_code) {
  WriteToHandle(kMessageHandle, message, static_cast<uint16_t>(std::strlen(message)));
  WriteToHandle(kMessageHandle, "\r\n", 2);
  TerminateProcess(exit_code);
}

__attribute__((weak)) void ReportMemoryUse(size_t, size_t, size_t, size_t) {}

}  // namespace quorveln

// Only _start calls it, with its argument on the stack; the link-time optimiser sees no caller.
extern "C" [[noreturn, gnu::used, gnu::regparm(0)]] void StartProgram(uint32_t psp_segment) {
  std::memset(__bss_start, 0, __bss_end - __bss_start);
  quorveln::g_psp_segment = static_cast<uint16_t>(psp_segment);
  quorveln::PaintStack();
  quorveln::StartHeap();
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end;
       ++constructor) {
    (*constructor)();
  }
  quorveln::ReadArguments();
  quorveln::FinishProgram(main(quorveln::g_arguments.count, quorveln::g_arguments.values));
}

// Handlers registered with atexit run in FinishProgram. The destructors of static objects,
// which the compiler registers with __cxa_atexit, are not run: the process ends right after, and
// DOS reclaims its memory and closes its files.
extern "C" int atexit(void (*handler)()) {
  if (quorveln::g_exit_handler_count == quorveln::kMaxExitHandlers) return -1;
  quorveln::g_exit_handlers[quorveln::g_exit_handler_count++] = handler;
  return 0;
}

extern "C" int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

extern "C" {
void* __dso_handle = &__dso_handle;
}
