#include "input/activity_log_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/cp437.h"
#include "input/new_user_tally.h"
#include "platform/dos_error.h"

namespace {

enum class MarkerKind : uint8_t { kNone, kLineSettings, kNewUser };

// Both markers have their asterisk here: the backward search goes from asterisk to asterisk
// instead of trying every byte as the start of a marker.
constexpr size_t kStarOffset = 6;
// Bytes before a byte that decide whether a line starts at it.
constexpr size_t kLineStartLookBehind = 2;
// Bytes of the text kept in front of each block: the first 17 bytes of a marker that ends in the
// block, and the two before it.
constexpr size_t kContextSize = kMarkerLength - 1 + kLineStartLookBehind;

static_assert(kLineSettingsMarker.size() == kMarkerLength &&
              kNewUserMarker.size() == kMarkerLength);
static_assert(kLineSettingsMarker[kStarOffset] == '*' && kNewUserMarker[kStarOffset] == '*');

// Whether a line starts at `at`; the two bytes before it must be readable.
bool StartsLine(const uint8_t* at) {
  return (at[-1] == kCarriageReturn && at[0] != kLineFeed) ||
         (at[-1] == kLineFeed && at[-2] == kCarriageReturn);
}

MarkerKind MarkerAt(const uint8_t* at) {
  if (std::memcmp(at, kLineSettingsMarker.data(), kMarkerLength) == 0) {
    return MarkerKind::kLineSettings;
  }
  if (std::memcmp(at, kNewUserMarker.data(), kMarkerLength) == 0) return MarkerKind::kNewUser;
  return MarkerKind::kNone;
}

// The last byte equal to `wanted` in [begin, end), or null. It goes eight bytes at a time, since
// a block without markers is searched whole.
const uint8_t* FindLastByte(const uint8_t* begin, const uint8_t* end, uint8_t wanted) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const uint64_t pattern = kOnes * wanted;
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, end - 8, sizeof word);
    uint64_t differs = word ^ pattern;
    // Non-zero exactly when one of the eight bytes is zero, that is, equal to `wanted`.
    if (((differs - kOnes) & ~differs & kHighBits) != 0) break;
    end -= 8;
  }
  while (end > begin) {
    if (*--end == wanted) return end;
  }
  return nullptr;
}

// The kind of the last marker line that starts at index 2 or later of the `size` bytes and lies
// whole within them.
MarkerKind LastMarkerIn(const uint8_t* bytes, size_t size) {
  if (size < kLineStartLookBehind + kMarkerLength) return MarkerKind::kNone;
  const uint8_t* low = bytes + kLineStartLookBehind + kStarOffset;
  const uint8_t* high = bytes + size - kMarkerLength + kStarOffset + 1;
  while (const uint8_t* star = FindLastByte(low, high, '*')) {
    const uint8_t* at = star - kStarOffset;
    if (StartsLine(at)) {
      MarkerKind kind = MarkerAt(at);
      if (kind != MarkerKind::kNone) return kind;
    }
    high = star;
  }
  return MarkerKind::kNone;
}

// The first byte at or after `at` whose address is a multiple of kLogScanAlignment.
uint8_t* AlignUp(uint8_t* at) {
  uintptr_t misaligned = reinterpret_cast<uintptr_t>(at) & (kLogScanAlignment - 1);
  return misaligned == 0 ? at : at + (kLogScanAlignment - misaligned);
}

}  // namespace

DosStatus ScanLogForNewUser(DosHandle handle, uint16_t block_size, bool* new_user) {
  *new_user = false;
  block_size = std::max<uint16_t>(block_size, 1);
  // The length when the scan starts bounds it, so that a node appending faster than the reads
  // go can neither keep it going nor hand it text written after this run began. DOS positions
  // are 32 bits wide, as are the logs a DOS host can write.
  uint32_t left = 0;
  uint32_t position = 0;
  if (uint16_t error = Dos().seek(handle, SeekOrigin::kEnd, 0, &left)) return {error};
  if (uint16_t error = Dos().seek(handle, SeekOrigin::kStart, 0, &position)) return {error};

  // window: the context, then the block, which starts at the first aligned byte that leaves
  // room for the context before it. The text starts as though a CR LF came before it, so that
  // its first byte starts a line whatever it is.
  std::vector<uint8_t> window(kContextSize + kLogScanAlignment - 1 + block_size);
  uint8_t* block = AlignUp(window.data() + kContextSize);
  block[-2] = kCarriageReturn;
  block[-1] = kLineFeed;
  size_t context = kLineStartLookBehind;
  bool found_new_user = false;
  while (left > 0) {
    uint16_t wanted = static_cast<uint16_t>(std::min<uint32_t>(block_size, left));
    uint16_t done = 0;
    if (Dos().read(handle, block, wanted, &done) != 0) return {kDosDiskRead};
    // A count above the one asked for is never believed: nothing beyond it was read.
    done = std::min(done, wanted);
    if (done == 0) break;  // the file got shorter
    left -= done;
    const void* ctrl_z = std::memchr(block, kCtrlZ, done);
    size_t text = ctrl_z == nullptr ? done : static_cast<const uint8_t*>(ctrl_z) - block;
    // Each marker line is found in exactly one window, the one its last byte falls in, so the
    // last one found in the latest window that holds any is the last of the text.
    MarkerKind kind = LastMarkerIn(block - context, context + text);
    if (kind != MarkerKind::kNone) found_new_user = kind == MarkerKind::kNewUser;
    if (ctrl_z != nullptr) break;
    size_t keep = std::min(kContextSize, context + text);
    std::memmove(block - keep, block + text - keep, keep);
    context = keep;
  }
  *new_user = found_new_user;
  return {};
}
