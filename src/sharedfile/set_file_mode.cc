#include "sharedfile/set_file_mode.h"

#include "platform/dos_services.h"
#include "platform/file_mode.h"

namespace {

// The first DOS that knows sharing modes.
constexpr uint8_t kFirstSharingVersion = 3;

struct ShareBytes {
  uint8_t with_sharing;
  uint8_t without_sharing;
};

// Indexed by ShareKind. Without sharing only the access code (bits 0-2) is left.
constexpr ShareBytes kShareBytes[] = {
    {0x20, 0x00},  // kReadDenyWrite
    {0x11, 0x01},  // kWriteDenyAll
    {0x02, 0x02},  // kReadWriteCompat
    {0x40, 0x00},  // kReadDenyNone
    {0x41, 0x01},  // kWriteDenyNone
};
constexpr uint8_t kShareKinds = sizeof(kShareBytes) / sizeof(kShareBytes[0]);

}  // namespace

void SetFileMode(uint8_t kind) {
  // The version is asked before the kind is looked at, whatever the kind.
  uint8_t major = Dos().get_version();
  if (kind >= kShareKinds) return;
  const ShareBytes& bytes = kShareBytes[kind];
  SetFileModeByte(major >= kFirstSharingVersion ? bytes.with_sharing : bytes.without_sharing);
}
