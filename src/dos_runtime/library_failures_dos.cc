// The functions the library headers call where a hosted library would throw. Without
// exceptions nothing could catch them, so each ends the run with a message that names the
// fault; none of them is called in a correct run.

#include <bits/functexcept.h>
#include <cstddef>

#include "dos_runtime/dos_runtime.h"

namespace quorveln {
namespace {
constexpr uint8_t kInternalErrorExit = 255;
}  // namespace
}  // namespace quorveln

namespace std {

void __throw_bad_alloc() { quorveln::AbandonProgram("quorveln: out of memory", 8); }
void __throw_bad_array_new_length() {
  quorveln::AbandonProgram("quorveln: internal error: bad array length",
                           quorveln::kInternalErrorExit);
}
void __throw_length_error(const char*) {
  quorveln::AbandonProgram("quorveln: internal error: length error", quorveln::kInternalErrorExit);
}
void __throw_logic_error(const char*) {
  quorveln::AbandonProgram("quorveln: internal error: logic error", quorveln::kInternalErrorExit);
}
void __throw_out_of_range(const char*) {
  quorveln::AbandonProgram("quorveln: internal error: out of range", quorveln::kInternalErrorExit);
}
void __throw_out_of_range_fmt(const char*, ...) {
  quorveln::AbandonProgram("quorveln: internal error: out of range", quorveln::kInternalErrorExit);
}
void __throw_invalid_argument(const char*) {
  quorveln::AbandonProgram("quorveln: internal error: invalid argument",
                           quorveln::kInternalErrorExit);
}

}  // namespace std

extern "C" void __cxa_pure_virtual() {
  quorveln::AbandonProgram("quorveln: internal error: pure virtual call",
                           quorveln::kInternalErrorExit);
}
