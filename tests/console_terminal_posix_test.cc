// The two console screens as a real terminal shows them: the program runs inside tmux, and a
// run that stops after the summary leaves both screens visible, with a run-time error's report
// on the row below them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "console/show_banner.h"
#include "testing/host_builder.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    rows.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  return rows;
}

std::string Repeat(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

class ConsoleTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories("host");
    WriteWholeFile("host/MAKEWILD.DAT", MakeHostConfigRecord("host/"));
    WriteWholeFile("host/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  }

  // Runs the program as node 3 in an 80 by 25 tmux pane and returns the pane's rows.
  std::vector<std::string> RunInTerminal() {
    std::string socket = "quorveln-test-" + std::to_string(getpid());
    std::string tmux = "tmux -L " + socket + " ";
    std::string command = std::string("cd ") + dir.path + " && WCNODEID=3 " + QUORVELN_BINARY +
                          "; touch done; sleep 60";
    EXPECT_EQ(system((tmux + "new-session -d -x 80 -y 25 \"" + command + "\"").c_str()), 0);
    for (int i = 0; i < 200 && !FileExists("done"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::string> rows = SplitRows(Shell(tmux + "capture-pane -p"));
    system((tmux + "kill-server 2>/dev/null").c_str());
    EXPECT_TRUE(FileExists("done"));
    return rows;
  }

  // Both screens as the worked example's summary shows them, on the first 16 rows.
  void ExpectBothScreens(const std::vector<std::string>& rows) {
    ASSERT_GE(rows.size(), 16u);
    const std::string pad18(18, ' ');
    EXPECT_EQ(rows[0], pad18 + "╒" + Repeat("═", 42) + "╕");
    EXPECT_EQ(rows[1],
              pad18 + "│" + std::string(13, ' ') + "Quorvelian v1.20" + std::string(13, ' ') + "│");
    EXPECT_EQ(rows[2], pad18 + "│ " + BannerCreditLine("2026") + " │");
    EXPECT_EQ(rows[3], pad18 + "╘" + Repeat("═", 42) + "╛");
    const std::string pad21(21, ' ');
    EXPECT_EQ(rows[6], pad21 + "╒" + Repeat("═", 36) + "╕");
    EXPECT_EQ(rows[7],
              pad21 + "│" + std::string(9, ' ') + "System Statistics" + std::string(10, ' ') + "│");
    EXPECT_EQ(rows[9],
              pad21 + "│ Total" + std::string(15, ' ') + "Daily" + std::string(10, ' ') + "│");
    EXPECT_EQ(rows[11], pad21 + "│ Calls :   12345     Calls :    250 │");
    EXPECT_EQ(rows[12], pad21 + "│ Users :      42     Msgs  :     42 │");
    EXPECT_EQ(rows[13], pad21 + "│ Files :     250     U/L's :      5 │");
    EXPECT_EQ(rows[14], pad21 + "│ Msgs  :       5     D/L's :      0 │");
    EXPECT_EQ(rows[15], pad21 + "╘" + Repeat("═", 36) + "╛");
  }

  ScopedTempDir dir;
};

TEST_F(ConsoleTerminalTest, BannerAndSummaryStandWhereTheyBelong) {
  // No activity log: the run stops with an error-log entry after the summary.
  WriteWholeFile("QUORVELN.CFG", CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "T", "P"}));
  std::vector<std::string> rows = RunInTerminal();
  ExpectBothScreens(rows);
}

TEST_F(ConsoleTerminalTest, ARunTimeErrorReportStandsOnItsOwnRowBelowTheSummary) {
  // Display file 2's directory is missing: the run-time error comes after both screens.
  std::filesystem::create_directories("logs");
  WriteWholeFile("logs/ACTIVITY.003", MakeActivityLog({false}));
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "T", "NOWHERE/P"}));
  std::vector<std::string> rows = RunInTerminal();
  ExpectBothScreens(rows);
  ASSERT_GE(rows.size(), 17u);
  EXPECT_EQ(rows[16], "quorveln: run-time error 3: path not found (NOWHERE/P)");
}

}  // namespace

}  // namespace quorveln
