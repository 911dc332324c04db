/*
 * Keeps one mode byte for the whole program, stored without any check.
 */
#include "platform/file_mode.h"

namespace {
uint8_t g_file_mode = kDefaultFileMode;
}  // namespace

uint8_t FileModeByte() { return g_file_mode; }
void SetFileModeByte(uint8_t mode) { g_file_mode = mode; }
