// Reads the environment block whose segment the PSP holds at 2Ch: "NAME=value" strings, each
// ending with a NUL, and one more NUL after the last.

#include "dos_runtime/dos_runtime.h"
#include "dos_runtime/far_memory.h"
#include "platform/environment.h"

namespace quorveln {

std::string NativeEnvironment(std::string_view name) {
  uint16_t segment = PeekFarWord(ProgramSegmentPrefix(), kEnvironmentSegmentOffset);
  uint16_t at = 0;
  while (at < kEnvironmentLimit && PeekFarByte(segment, at) != 0) {
    // Does this string start with the name and "="?
    uint16_t p = at;
    size_t matched = 0;
    while (matched < name.size() &&
           PeekFarByte(segment, p) == static_cast<uint8_t>(name[matched])) {
      ++matched;
      ++p;
    }
    bool found = matched == name.size() && PeekFarByte(segment, p) == '=';
    if (found) ++p;
    uint16_t start = p;
    while (p < kEnvironmentLimit && PeekFarByte(segment, p) != 0) ++p;
    if (found) {
      // Made at its length and filled, rather than grown a character at a time.
      std::string value(p - start, '\0');
      for (uint16_t i = start; i < p; ++i) {
        value[i - start] = static_cast<char>(PeekFarByte(segment, i));
      }
      return value;
    }
    at = static_cast<uint16_t>(p + 1);
  }
  return std::string();
}

}  // namespace quorveln
