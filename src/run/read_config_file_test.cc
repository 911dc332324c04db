/*
 * Checks how the six configuration values arrive in g_run, how a missing file is reported, and
 * what ApplyDefaults does to values already read. The fixture resets run values before each test;
 * a test that needs a configuration file then writes its own. The rules on cutting, line ends,
 * Ctrl-Z and upper-casing are rows of one table.
 */
#include "run/read_config_file.h"

#include <gtest/gtest.h>

#include "errors/report_fatal.h"
#include "platform/clock.h"
#include "run/apply_defaults.h"
#include "run/run_state.h"
#include "testing/test_files.h"

namespace {

struct ConfigCase {
  const char* what;
  std::string file;
  std::string bbs_name, period_name, host_config_dir, activity_dir, display_path1, display_path2;
};

class ReadConfigFileTest : public ::testing::Test {
 protected:
  // ApplyDefaults leaves the two directories as they are, as the last test expects, so they are
  // cleared by hand here.
  void SetUp() override {
    ApplyDefaults();
    Assign(g_run.host_config_dir, "");
    Assign(g_run.activity_dir, "");
  }
  ScopedTempDir dir;
};

TEST_F(ReadConfigFileTest, ReadsSixValuesByTheTextRules) {
  const std::string long_name(60, 'N');
  // In the lone carriage return row, the first CR after c ends line three and the CR LF behind it
  // ends an empty line four, so d becomes the fifth value, D. In the capacity row, the period name
  // keeps its first 15 characters, "A period name t".
  const ConfigCase cases[] = {
      {"six plain lines",
       CrLfLines({"THE BOARD", "Daily", "C:\\HOST\\", "C:\\LOGS\\", "c:\\bbs\\stats.bbs",
                  "C:\\BBS\\PERIOD.BBS", "ignored seventh line"}),
       "THE BOARD", "Daily", "C:\\HOST\\", "C:\\LOGS\\", "C:\\BBS\\STATS.BBS",
       "C:\\BBS\\PERIOD.BBS"},
      {"values cut at their capacity, lines never shift",
       CrLfLines({long_name, "A period name too long", std::string(70, 'h'), std::string(70, 'a'),
                  std::string(90, 'd'), "x"}),
       std::string(50, 'N'), "A period name t", std::string(67, 'h'), std::string(67, 'a'),
       std::string(80, 'D'), "X"},
      {"three lines leave the rest empty", CrLfLines({"B", "P", "H"}), "B", "P", "H", "", "", ""},
      {"line feeds alone end no line", "one\ntwo\nthree\nfour\n", "one\ntwo\nthree\nfour\n", "", "",
       "", "", ""},
      {"carriage return alone ends a line", "a\rb\r\nc\r\r\nd", "a", "b", "c", "", "D", ""},
      {"Ctrl-Z ends the text", CrLfLines({"B", "P"}) + "H\x1AZ\r\n" + CrLfLines({"A", "D1", "D2"}),
       "B", "P", "H", "", "", ""},
      {"spaces belong to the values", CrLfLines({"  THE BOARD  ", " NONE ", "", "", " p ", ""}),
       "  THE BOARD  ", " NONE ", "", "", " P ", ""},
      {"only a to z are upper-cased",
       CrLfLines({"x", "y", "", "", "c:\\b\x84\x94s\\a{b}.bbs", "/tmp/Mixed"}), "x", "y", "", "",
       "C:\\B\x84\x94S\\A{B}.BBS", "/TMP/MIXED"},
      {"an empty file", "", "", "", "", "", "", ""},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row overwrites the same file. The empty file comes right after a row that fills four
    // values, so a value left over from that row would show.
    WriteWholeFile("QUORVELN.CFG", c.file);
    ReadConfigFile();
    EXPECT_EQ(g_run.bbs_name.view(), c.bbs_name);
    EXPECT_EQ(g_run.period_name.view(), c.period_name);
    EXPECT_EQ(g_run.host_config_dir.view(), c.host_config_dir);
    EXPECT_EQ(g_run.activity_dir.view(), c.activity_dir);
    EXPECT_EQ(g_run.display_path1.view(), c.display_path1);
    EXPECT_EQ(g_run.display_path2.view(), c.display_path2);
  }
}

TEST_F(ReadConfigFileTest, MissingFileIsReportedInTheLog) {
  FixClock({2025, 1, 4, 6}, {9, 5, 3});
  // EXPECT_EXIT runs the call in a child process, so the clock is fixed beforehand and the log is
  // checked afterwards through the file the child leaves.
  EXPECT_EXIT(ReadConfigFile(), ::testing::ExitedWithCode(0), "");
  UnfixClock();
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"),
            CrLfLines({"Sat  1/4/25 - 09:05:03", "     * Configuration file not found.",
                       std::string(80, '-')}));
}

TEST_F(ReadConfigFileTest, DefaultsAtTheEndChangeNothingButTheRunValues) {
  WriteWholeFile("QUORVELN.CFG", CrLfLines({"B", "P", "H\\", "A\\", "d1", "d2"}));
  ReadConfigFile();
  ApplyDefaults();
  EXPECT_EQ(g_run.bbs_name.view(), "");
  EXPECT_EQ(g_run.display_path1.view(), "");
  EXPECT_EQ(g_run.host_config_dir.view(), "H\\");
  EXPECT_EQ(g_run.activity_dir.view(), "A\\");
}

}  // namespace
