#pragma once
// The only way into DOS and the BIOS: a software interrupt with the registers the call takes.
// This is real mode, so every pointer passed is an offset in our data segment (DS = ES = SS).

#include <cstdint>

namespace quorveln {

struct DosRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
};

/// Calls INT 21h with `regs` and returns them as DOS left them. Returns true if DOS cleared the
/// carry flag (success); on failure AX holds the DOS error code.
bool CallDos(DosRegisters& regs);

/// Offsets of our data segment as the 16-bit values DOS takes in DX, SI and DI.
inline uint16_t NearOffset(const void* pointer) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

/// The disk transfer area a directory search fills: the attribute at 15h, the size at 1Ah.
inline constexpr uint16_t kSearchRecordSize = 43;

/// The attributes function 43h tells of a name.
inline constexpr uint16_t kAttributeReadOnly = 0x01;
inline constexpr uint16_t kAttributeDirectory = 0x10;

/// Puts the attributes of `name` in `*attributes` with function 43h; returns 0, or DOS's error.
uint16_t GetAttributes(const char* name, uint16_t* attributes);

/// Searches for the first entry that `name` matches with `attributes` (functions 1Ah and 4Eh),
/// filling `record` (kSearchRecordSize bytes); opens nothing. Returns 0, or the DOS error.
uint16_t FindFirstEntry(const char* name, uint16_t attributes, uint8_t* record);

/// The handle the programs' messages go to: standard output, because COMMAND.COM can redirect
/// only that one (> FILE), so a message on standard error could never be kept in a file.
inline constexpr uint16_t kMessageHandle = 1;

/// Writes `count` bytes to a DOS handle, ignoring failures; used for the runtime's last
/// messages before it exits.
void WriteToHandle(uint16_t handle, const char* bytes, uint16_t count);

/// Writes `count` bytes to a DOS handle; returns false if DOS refused or wrote fewer (a full
/// disk).
bool WriteHandleFully(uint16_t handle, const char* bytes, uint16_t count);

/// Ends the process with `exit_code` (function 4Ch); nothing runs after it.
[[noreturn]] void TerminateProcess(uint8_t exit_code);

}  // namespace quorveln
