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
    Lines fitted = FitReportToScreen(c.lines, c.width, kScreenSummaryRows, false);
    EXPECT_EQ(fitted, c.fitted);
    for (const std::string& line : fitted) EXPECT_LE(line.size(), c.width) << line;
  }
}

struct SummaryCase {
  const char* what;
  Lines lines;
  size_t summary_rows;
  bool on_screen;
  Lines fitted;
};

// The summary is what a 25-row screen shows of the report: first in a file, last on the screen,
// and never more rows than it may take.
TEST(FitReportToScreenTest, TheSummaryFitsItsRowsFirstInAFileAndLastOnTheScreen) {
  const Lines report = {"file: a", "warning: one", "warning: two two", "warning: three",
                        "verdict: v"};
  const SummaryCase cases[] = {
      {"every warning fits",
       report,
       5,
       false,
       {"verdict: v", "warning: one", "warning: two", "  two", "warning: three", "details:",
        "file: a", "warning: one", "warning: two", "  two", "warning: three", "verdict: v"}},
      {"the warnings that do not fit are counted, none left out in between",
       report,
       4,
       false,
       {"verdict: v", "warning: one", "and 2 more", "  warnings", "  below", "details:", "file: a",
        "warning: one", "warning: two", "  two", "warning: three", "verdict: v"}},
      {"on the screen the details come first and the verdict last",
       report,
       4,
       true,
       {"file: a", "warning: one", "warning: two", "  two", "warning: three",
        "summary:", "warning: one", "and 2 more", "  warnings", "  above", "verdict: v"}},
  };
  for (const SummaryCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FitReportToScreen(c.lines, 14, c.summary_rows, c.on_screen), c.fitted);
  }
}

}  // namespace

}  // namespace quorveln
