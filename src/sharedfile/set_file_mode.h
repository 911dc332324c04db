#pragma once
// The sharing kinds: a small number that names one access-and-sharing choice, turned into the
// DOS open-mode byte (platform/file_mode.h) that the next open of a record file or a shared
// text file uses.

#include <cstdint>

// ShareKind values.
inline constexpr uint8_t kReadDenyWrite = 0;    // read only; others may read but not write
inline constexpr uint8_t kWriteDenyAll = 1;     // write only; others may neither read nor write
inline constexpr uint8_t kReadWriteCompat = 2;  // read and write, compatibility mode (default)
inline constexpr uint8_t kReadDenyNone = 3;     // read only; others may read and write
inline constexpr uint8_t kWriteDenyNone = 4;    // write only; others may read and write

/// Sets the FileModeByte for `kind`. A kind outside 0 to 4 leaves the byte as it was. No status.
void SetFileMode(uint8_t kind);
