#include "tally/activity_log_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/cp437.h"
#include "common/find_last_byte.h"
#include "platform/dos_error.h"
#include "tally/new_user_tally.h"

namespace quorveln {

namespace {

enum class MarkerKind : uint8_t { kNone, kLineSettings, kNewUser };

// Both markers have an asterisk at this offset, so the backward search jumps from asterisk to
// asterisk instead of trying every byte as the start of a marker.
constexpr size_t kStarOffset = 6;
// How many bytes before a byte decide whether a line starts at it.
constexpr size_t kLineStartLookBehind = 2;
// How many bytes of text are kept in front of each block: the first 17 bytes of a marker that
// ends in the block, and the two bytes before it.
constexpr size_t kContextSize = kMarkerLength - 1 + kLineStartLookBehind;
static_assert(kContextSize == kLogScanContextSize);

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

// Returns the kind of the last marker line that starts at index 2 or later of the `size` bytes
// and lies entirely within them.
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

// Returns the first byte at or after `at` whose address is a multiple of kLogScanAlignment.
uint8_t* AlignUp(uint8_t* at) {
  uintptr_t misaligned = reinterpret_cast<uintptr_t>(at) & (kLogScanAlignment - 1);
  return misaligned == 0 ? at : at + (kLogScanAlignment - misaligned);
}

}  // namespace

DosStatus SeekFromStart(DosHandle handle, FilePosition offset) {
  FilePosition position = 0;
  return Dos().seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(offset), &position);
}

DosStatus ContinueLogScan(DosHandle handle, uint16_t block_size, LogScanState* state) {
  if (state->ended) return {};
  block_size = std::max<uint16_t>(block_size, 1);
  // The scan stops at the length the file has when it starts, so that a node appending faster
  // than the reads can neither keep it going nor feed it text written after this run began.
  FilePosition end = 0;
  if (DosStatus sought = Dos().seek(handle, SeekOrigin::kEnd, 0, &end); sought.failed()) {
    return sought;
  }
  if (DosStatus sought = SeekFromStart(handle, state->scanned); sought.failed()) return sought;
  FilePosition left = end > state->scanned ? end - state->scanned : 0;

  // The window holds the context followed by the block. The block starts at the first aligned
  // byte that leaves room for the context before it.
  std::vector<uint8_t> window(kContextSize + kLogScanAlignment - 1 + block_size);
  uint8_t* block = AlignUp(window.data() + kContextSize);
  size_t context = std::min<size_t>(state->context_size, kContextSize);
  std::memcpy(block - context, state->context, context);
  while (left > 0) {
    uint16_t wanted = static_cast<uint16_t>(std::min<FilePosition>(block_size, left));
    uint16_t done = 0;
    if (Dos().read(handle, block, wanted, &done).failed()) return {kDosDiskRead};
    // A count larger than the one requested is never trusted: nothing beyond it was read.
    done = std::min(done, wanted);
    if (done == 0) break;  // the file got shorter
    left -= done;
    const void* ctrl_z = std::memchr(block, kCtrlZ, done);
    size_t text = ctrl_z == nullptr ? done : static_cast<const uint8_t*>(ctrl_z) - block;
    // Each marker line is found in exactly one window, the one that holds its last byte, so the
    // last marker found in the latest window that has any is the last one in the text.
    MarkerKind kind = LastMarkerIn(block - context, context + text);
    if (kind != MarkerKind::kNone) state->new_user = kind == MarkerKind::kNewUser;
    if (ctrl_z != nullptr) {
      state->scanned += text + 1;
      state->ended = true;
      return {};
    }
    state->scanned += done;
    size_t keep = std::min(kContextSize, context + text);
    std::memmove(block - keep, block + text - keep, keep);
    context = keep;
  }
  state->context_size = static_cast<uint8_t>(context);
  std::memcpy(state->context, block - context, context);
  return {};
}

DosStatus ScanLogForNewUser(DosHandle handle, uint16_t block_size, bool* new_user) {
  LogScanState state;
  DosStatus scanned = ContinueLogScan(handle, block_size, &state);
  *new_user = !scanned.failed() && state.new_user;
  return scanned;
}

}  // namespace quorveln
