/*
 * Holds one status word shared by all files: SetIoStatus fills it only while it is 0, and IoResult
 * empties it again.
 */
#include "platform/io_status.h"

#include "platform/runtime_error.h"

namespace {
uint16_t g_io_status = 0;
}  // namespace

uint16_t IoResult() {
  uint16_t status = g_io_status;
  g_io_status = 0;
  return status;
}

bool IoPending() { return g_io_status != 0; }

void SetIoStatus(uint16_t status) {
  if (g_io_status == 0) g_io_status = status;
}

void CheckIo(std::string_view file) {
  if (g_io_status != 0) RunTimeIoError(IoResult(), file);
}
