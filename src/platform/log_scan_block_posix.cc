/*
 * A constant of 65024 bytes, 127 times 512, within uint16_t.
 */
#include "platform/log_scan_block.h"

const uint16_t kLogScanBlockSize = 65024;
