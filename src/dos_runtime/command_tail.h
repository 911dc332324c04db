#pragma once
// The arguments of a DOS program: the command tail that DOS keeps in the program segment
// prefix (a length byte at 80h, then the text after the program's name, ended by a carriage
// return), split at blanks and tabs. DOS passes no quoting, so none is undone.

#include <cstdint>

namespace quorveln {

inline constexpr int kMaxArguments = 32;
/// The tail holds at most 127 bytes; one NUL per word fits with them.
inline constexpr int kCommandTailStorage = 128 + kMaxArguments;

struct ProgramArguments {
  int count = 0;
  char* values[kMaxArguments + 1] = {};  // values[count] is nullptr
  char storage[kCommandTailStorage] = {};
};

/// Fills `*args` from the tail's `length` bytes: values[0] is `program_name` (kept as a
/// pointer), then each word of the tail, up to kMaxArguments in all; a carriage return ends the
/// tail early.
void SplitCommandTail(const uint8_t* tail, int length, char* program_name, ProgramArguments* args);

}  // namespace quorveln
