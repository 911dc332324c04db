#pragma once
// The backward byte search of the activity-log scan, chosen per system: the DOS build has a
// string instruction of its own for it (src/dos_runtime/find_last_byte_dos.cc).

#include <cstdint>

/// The last byte equal to `wanted` in [begin, end), or null when there is none or the range is
/// empty. Never reads outside the range.
const uint8_t* FindLastByte(const uint8_t* begin, const uint8_t* end, uint8_t wanted);
