#pragma once
// The backward byte search of the activity-log scan: eight bytes at a time on Linux and Windows
// (find_last_byte_hosted.cc), a string instruction on DOS (src/dos_runtime/find_last_byte_dos.cc).

#include <cstdint>

namespace quorveln {

/// The last byte equal to `wanted` in [begin, end), or null when there is none or the range is
/// empty. Never reads outside the range.
const uint8_t* FindLastByte(const uint8_t* begin, const uint8_t* end, uint8_t wanted);

}  // namespace quorveln
