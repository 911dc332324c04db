// The test binary's entry. A run that ends in the middle of a test (ReportFatal or the run-time
// error reached where a test did not expect it) exits with code 0 or a status, which the test
// runner would take for a pass; here it is turned into a failure. Death-test children are left
// to end as their test expects.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool g_tests_finished = false;

void RefuseEarlyExit() {
  if (g_tests_finished || ::testing::internal::InDeathTestChild()) return;
  std::fprintf(stderr, "test binary ended in the middle of a test\n");
  std::fflush(stderr);
  _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::atexit(RefuseEarlyExit);
  int result = RUN_ALL_TESTS();
  // Where death tests cannot fork, the child replays its test from the start; a test whose
  // replay takes another path never reaches the statement and would end as if it had.
  if (::testing::internal::InDeathTestChild()) {
    std::fprintf(stderr, "death test child never reached its statement\n");
    std::fflush(stderr);
    _exit(3);
  }
  g_tests_finished = true;
  return result;
}
