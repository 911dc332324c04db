// What the library headers call where a hosted library would throw. Without exceptions there
// is nothing to catch them, so each ends the run with a message naming the fault; none of them
// happens in a correct run.

#include <bits/functexcept.h>
#include <cstddef>

#include "dos_runtime/dos_runtime.h"

namespace {
constexpr uint8_t kInternalErrorExit = 255;
}  // namespace

namespace std {

void __throw_bad_alloc() { AbandonProgram("quorveln: out of memory", 8); }
void __throw_bad_array_new_length() {
  AbandonProgram("quorveln: internal error: bad array length", kInternalErrorExit);
}
void __throw_length_error(const char*) {
  AbandonProgram("quorveln: internal error: length error", kInternalErrorExit);
}
void __throw_logic_error(const char*) {
  AbandonProgram("quorveln: internal error: logic error", kInternalErrorExit);
}
void __throw_out_of_range(const char*) {
  AbandonProgram("quorveln: internal error: out of range", kInternalErrorExit);
}
void __throw_out_of_range_fmt(const char*, ...) {
  AbandonProgram("quorveln: internal error: out of range", kInternalErrorExit);
}
void __throw_invalid_argument(const char*) {
  AbandonProgram("quorveln: internal error: invalid argument", kInternalErrorExit);
}

}  // namespace std

extern "C" void __cxa_pure_virtual() {
  AbandonProgram("quorveln: internal error: pure virtual call", kInternalErrorExit);
}
