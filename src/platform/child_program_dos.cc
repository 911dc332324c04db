// Runs a child program with function 4Bh (load and execute) and a parameter block, then gets
// its exit code with function 4Dh.
//
// The child needs memory of its own. The MZ header asks for no more than the program's two
// segments (tools/make_dos_exe.py), so DOS leaves the rest free and nothing has to be released
// with function 4Ah first.
//
// DOS before 3.0 preserves no register across the call, not even SS:SP, and any DOS may use the
// upper halves of the 32-bit registers that the compiler's code relies on. So the call is made
// from a stub that saves them all and finds its stack again through the code segment.

#include <cstring>

#include "dos_runtime/dos_interrupt.h"
#include "dos_runtime/dos_runtime.h"
#include "dos_runtime/far_memory.h"
#include "platform/child_program.h"

// The stub below takes its arguments from the stack.
extern "C" [[gnu::regparm(0)]] uint32_t ExecuteProgram(uint32_t path, uint32_t parameter_block);

// Returns the carry flag in bit 16 and AX in the low word.
asm(R"(
    .section .text.ExecuteProgram, "ax", @progbits
    .globl ExecuteProgram
ExecuteProgram:
    pushal
    pushw %ds
    pushw %es
    movl %esp, %cs:execute_saved_esp
    movw %ss, %cs:execute_saved_ss
    movw 40(%esp), %dx
    movw 44(%esp), %bx
    movw $0x4B00, %ax
    int $0x21
    movw %ax, %cs:execute_result
    setc %cs:execute_failed
    movw %cs:execute_saved_ss, %ss
    movl %cs:execute_saved_esp, %esp
    popw %es
    popw %ds
    popal
    cld
    movzbl %cs:execute_failed, %eax
    shll $16, %eax
    movw %cs:execute_result, %ax
    retl
execute_saved_esp: .long 0
execute_saved_ss: .word 0
execute_result: .word 0
execute_failed: .byte 0
)");

namespace quorveln {

namespace {

constexpr uint16_t kFirstFcbOffset = 0x5C;
constexpr uint16_t kSecondFcbOffset = 0x6C;
constexpr uint32_t kCarryBit = 0x10000;

uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// Stores a far pointer as the parameter block holds it: the offset, then the segment.
void PutFarPointer(uint16_t* at, uint16_t segment, uint16_t offset) {
  at[0] = offset;
  at[1] = segment;
}

}  // namespace

void NameBesideProgram(const char* file_name, char (&path)[kChildPathSize]) {
  uint16_t segment = PeekFarWord(ProgramSegmentPrefix(), kEnvironmentSegmentOffset);
  // The strings end with an empty one, followed by a count of further strings (1) and the
  // program's name.
  uint16_t at = 0;
  while (at < kEnvironmentLimit && PeekFarByte(segment, at) != 0) {
    while (at < kEnvironmentLimit && PeekFarByte(segment, at) != 0) ++at;
    ++at;
  }
  size_t length = 0;
  size_t directory = 0;  // the length up to the last "\", "/" or ":"
  if (at < kEnvironmentLimit && PeekFarWord(segment, static_cast<uint16_t>(at + 1)) != 0) {
    for (uint16_t p = static_cast<uint16_t>(at + 3); p < kEnvironmentLimit; ++p) {
      char c = static_cast<char>(PeekFarByte(segment, p));
      if (c == '\0' || length == kChildPathSize) break;
      path[length++] = c;
      if (c == '\\' || c == '/' || c == ':') directory = length;
    }
  }
  size_t name_size = std::strlen(file_name) + 1;
  if (directory + name_size > kChildPathSize) directory = 0;
  std::memcpy(path + directory, file_name, name_size);
}

ChildOutcome RunChildProgram(const char* path) {
  static const char kEmptyTail[] = {0, '\r'};
  uint16_t block[7] = {};  // block[0], the environment, 0: a copy of ours
  uint16_t data = DataSegment();
  uint16_t psp = ProgramSegmentPrefix();
  PutFarPointer(block + 1, data, NearOffset(kEmptyTail));
  PutFarPointer(block + 3, psp, kFirstFcbOffset);
  PutFarPointer(block + 5, psp, kSecondFcbOffset);
  uint32_t result = ExecuteProgram(NearOffset(path), NearOffset(block));
  ChildOutcome outcome;
  if ((result & kCarryBit) != 0) {
    outcome.error = static_cast<uint16_t>(result);
    return outcome;
  }
  DosRegisters regs;
  regs.ax = 0x4D00;
  (void)CallDos(regs);
  outcome.exit_code = static_cast<uint8_t>(regs.ax);
  return outcome;
}

}  // namespace quorveln
