/*
 * Checks that the period page is turned off by the four letters alone, in any case: a space on
 * either side, a missing letter or an extra one keeps it.
 */
#include "pages/page_graphs.h"

#include <gtest/gtest.h>

namespace quorveln {

namespace {

TEST(WantsPeriodPageTest, OnlyNoneInAnyCaseTurnsThePageOff) {
  struct Case {
    const char* period_name;
    bool wanted;
  };
  const Case cases[] = {
      {"NONE", false}, {"none", false}, {"nOnE", false}, {"NONE ", true}, {" NONE", true},
      {"", true},      {"NON", true},   {"NONES", true}, {"Daily", true},
  };
  for (const Case& c : cases) {
    Configuration config;
    Assign(config.period_name, c.period_name);
    EXPECT_EQ(WantsPeriodPage(config), c.wanted) << '"' << c.period_name << '"';
  }
}

}  // namespace

}  // namespace quorveln
