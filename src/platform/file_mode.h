#pragma once
// The DOS access-and-sharing byte given to the next DOS open of a record file or a shared text
// file. Bits 0-2 are the access (0 read, 1 write, 2 read and write), bits 4-6 the sharing mode.
// Only SetFileMode (sharedfile/) changes it; it starts at 2.

#include <cstdint>

inline constexpr uint8_t kDefaultFileMode = 0x02;

uint8_t FileModeByte();
void SetFileModeByte(uint8_t mode);
