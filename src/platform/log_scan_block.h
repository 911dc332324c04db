#pragma once
// The activity-log scan's block, chosen for each system's memory.

#include <cstdint>

namespace quorveln {

/// The size of the scan's reads. Any size of 1 or more gives the same answer, so a system short
/// of memory reads in small blocks.
extern const uint16_t kLogScanBlockSize;

/// The alignment in memory of the block the scan reads into: a power of two, 1 for none. The
/// bytes of the text that precede a block sit just before it.
extern const uint16_t kLogScanAlignment;

}  // namespace quorveln
