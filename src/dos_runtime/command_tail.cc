/*
 * Copies each word of the tail into args->storage with a NUL after it and points args->values at
 * the copies, so the words outlive the caller's buffer.
 */
#include "dos_runtime/command_tail.h"

namespace quorveln {

namespace {
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
}  // namespace

void SplitCommandTail(const uint8_t* tail, int length, char* program_name, ProgramArguments* args) {
  args->count = 0;
  args->values[args->count++] = program_name;
  // ReadArguments passes the raw length byte, up to 255, with a buffer it fills with at most 127.
  if (length > 127) length = 127;
  int out = 0;
  int i = 0;
  while (i < length && tail[i] != '\r' && args->count < kMaxArguments) {
    if (IsBlank(tail[i])) {
      ++i;
      continue;
    }
    args->values[args->count++] = &args->storage[out];
    while (i < length && tail[i] != '\r' && !IsBlank(tail[i])) {
      args->storage[out++] = static_cast<char>(tail[i++]);
    }
    args->storage[out++] = '\0';
  }
  args->values[args->count] = nullptr;
}

}  // namespace quorveln
