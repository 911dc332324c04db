#include "platform/log_scan_block.h"

namespace quorveln {

// A read costs DOS more than the scan of a few kilobytes does, so the block is as large as the
// heap of the 64 KiB data segment allows with room to spare: with it a run's heap peaks at about
// 30 of its 42 KiB on the worst inputs. A whole number of 4 KiB clusters, so every read starts
// on one.
const uint16_t kLogScanBlockSize = 24576;

// DOS copies from its buffers at any address; aligning would cost heap and gain nothing.
const uint16_t kLogScanAlignment = 1;

}  // namespace quorveln
