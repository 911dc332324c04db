#include "platform/log_scan_block.h"

// Small enough that the heap of the 64 KiB data segment keeps room for the rest of the run.
const uint16_t kLogScanBlockSize = 4096;

// DOS copies from its buffers at any address; aligning would cost heap and gain nothing.
const uint16_t kLogScanAlignment = 1;
