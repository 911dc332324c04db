#pragma once
// The size of the activity-log scan's reads, chosen for each system's memory: where memory is
// plenty, the largest multiple of 512 that one DOS read can move; in the DOS program's 64 KiB
// data segment, a block that leaves the heap room for the rest of the run.

#include <cstdint>

extern const uint16_t kLogScanBlockSize;
