#include <cstdio>
#include <cstdlib>

#include "platform/program_end.h"

namespace quorveln {

// Uses std::exit rather than the system's own exit call, so that the C library closes its
// streams.
void EndProgram(int exit_code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}

void WriteErrorLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace quorveln
