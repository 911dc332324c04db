#include "sharedfile/set_file_mode.h"

#include "platform/file_mode.h"

namespace {

// Indexed by ShareKind.
constexpr uint8_t kShareBytes[] = {
    0x20,  // kReadDenyWrite
    0x11,  // kWriteDenyAll
    0x02,  // kReadWriteCompat
    0x40,  // kReadDenyNone
    0x41,  // kWriteDenyNone
};
constexpr uint8_t kShareKinds = sizeof(kShareBytes) / sizeof(kShareBytes[0]);

}  // namespace

void SetFileMode(uint8_t kind) {
  if (kind < kShareKinds) SetFileModeByte(kShareBytes[kind]);
}
