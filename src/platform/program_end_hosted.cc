#include <cstdio>
#include <cstdlib>

#include "platform/program_end.h"

// std::exit rather than the system's own exit call: the console's buffered output goes out from
// an atexit handler.
void EndProgram(int exit_code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}

void WriteErrorLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}
