/*
 * Runs FitReportToScreen over a table of small reports and compares each whole result, so the
 * order, the repeated lines, the wraps and the cuts are checked together.
 */
#include "check/screen_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorveln {

namespace {

using Lines = std::vector<std::string>;

struct FitCase {
  const char* what;
  Lines lines;
  size_t width;
  Lines fitted;
};

TEST(FitReportToScreenTest, PutsTheVerdictAndWarningsFirstAndKeepsEveryLineInTheWidth) {
  // At width 40 a quoted text may keep 40 / 2 = 20 characters: less 3 for the dots, 17 remain,
  // split into a head of 8 and a tail of 9.
  const FitCase cases[] = {
      {"short lines stay whole",
       {"line 1", "warning: w", "verdict: v"},
       20,
       {"verdict: v", "warning: w", "details:", "line 1", "warning: w", "verdict: v"}},
      {"a long line wraps at spaces, indented two more than its own",
       {"  one two three four", "verdict: v"},
       10,
       {"verdict: v", "details:", "  one two", "    three", "    four", "verdict: v"}},
      {"a word longer than the line is cut",
       {"abcdefghijkl", "v"},
       8,
       {"v", "details:", "abcdefgh", "  ijkl", "v"}},
      {"a long quoted path is cut in the middle, the cut shown",
       {"file: \"C:\\HOST\\A-VERY-LONG-DIRECTORY-NAME\\ANOTHER-ONE\\STATS.BBS\" x", "v"},
       40,
       {"v", "details:", "file: \"C:\\HOST\\...STATS.BBS\" x", "v"}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Lines fitted = FitReportToScreen(c.lines, c.width);
    EXPECT_EQ(fitted, c.fitted);
    // Measures the width apart from the comparison, so an expected line that is itself too wide
    // fails too.
    for (const std::string& line : fitted) EXPECT_LE(line.size(), c.width) << line;
  }
}

}  // namespace

}  // namespace quorveln
