#pragma once
// What a fuzz target does when one of its properties fails: it names the property and aborts,
// which libFuzzer, and the replay main through the abort, report with the input at fault.

#include <cstdio>
#include <cstdlib>

namespace quorveln {

inline void FuzzCheck(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", property);
  std::abort();
}

}  // namespace quorveln
