#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace quorveln {

namespace {

// A scoped environment inside another hides the outer one's variables and restores them when it
// ends; neither changes the process's own environment.
TEST(ScopedEnvironmentTest, LeavingTheInnerOneGivesBackTheOuter) {
  const std::string native = NativeEnvironment("WCNODEID");
  ScopedEnvironment outer(EnvironmentMap{{"WCNODEID", native + "7"}});
  {
    ScopedEnvironment inner(EnvironmentMap{{"QUORVELN_DRIVE_C", "/host"}});
    EXPECT_EQ(GetEnvironment("QUORVELN_DRIVE_C"), "/host");
    EXPECT_EQ(GetEnvironment("WCNODEID"), "");
  }
  EXPECT_EQ(GetEnvironment("WCNODEID"), native + "7");
  EXPECT_EQ(GetEnvironment("QUORVELN_DRIVE_C"), "");
  EXPECT_EQ(NativeEnvironment("WCNODEID"), native);
}

}  // namespace

}  // namespace quorveln
