#include "platform/log_scan_block.h"

namespace quorveln {

namespace {
constexpr uint16_t kAlignment = 4096;
static_assert((kAlignment & (kAlignment - 1)) == 0);
}  // namespace

// One read moves at most 65535 bytes. This is the largest whole number of 4096-byte pages below
// that, so every read starts at a page-aligned file offset and copies whole pages of the cache.
// It runs no slower than 65024, the largest multiple of 512.
const uint16_t kLogScanBlockSize = 61440;

// On some machines the kernel copies to a destination that is not page-aligned a third slower,
// so the block is aligned rather than placed wherever the heap put the buffer.
const uint16_t kLogScanAlignment = kAlignment;

}  // namespace quorveln
