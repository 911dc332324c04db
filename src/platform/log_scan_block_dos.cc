#include "platform/log_scan_block.h"

namespace quorveln {

// A DOS read costs more than scanning a few kilobytes, so the block is as large as the heap of
// the 64 KiB data segment allows with room to spare: with it, a run's heap peaks at about 30 of
// its 42 KiB on the worst inputs. It is a whole number of 4 KiB clusters, so every read starts
// at the start of a cluster.
const uint16_t kLogScanBlockSize = 24576;

// DOS copies from its buffers to any address; aligning would cost heap and gain nothing.
const uint16_t kLogScanAlignment = 1;

}  // namespace quorveln
