/*
 * Checks the configuration reader in two ways: real files in a temporary directory show how text
 * is split into six values, and a fake DOS makes single calls fail to show which kind of failure
 * comes back. Each successful read is checked both through the fields and through ConfigValue, so
 * the two views must agree.
 */
#include "input/read_config_file.h"

#include <gtest/gtest.h>

#include "testing/fake_dos.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// `file` is the raw content, and the six strings after it are the values expected from it, in line
// order.
struct ConfigCase {
  const char* what;
  std::string file;
  std::string bbs_name, period_name, host_config_dir, activity_dir, display_path1, display_path2;
};

class ReadConfigFileTest : public ::testing::Test {
 protected:
  ScopedTempDir dir;
};

TEST_F(ReadConfigFileTest, ReadsSixValuesByTheTextRules) {
  // Ten characters more than the board name can hold.
  const std::string long_name(60, 'N');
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
    WriteWholeFile("QUORVELN.CFG", c.file);
    Configuration config;
    // An ASSERT, because the values mean nothing after a failed read. It ends the whole test, so
    // later cases do not run.
    ASSERT_FALSE(ReadConfigFile(&config).failed());
    EXPECT_EQ(config.bbs_name.view(), c.bbs_name);
    EXPECT_EQ(config.period_name.view(), c.period_name);
    EXPECT_EQ(config.host_config_dir.view(), c.host_config_dir);
    EXPECT_EQ(config.activity_dir.view(), c.activity_dir);
    EXPECT_EQ(config.display_path1.view(), c.display_path1);
    EXPECT_EQ(config.display_path2.view(), c.display_path2);
    // --check reads the values by line.
    const std::string* by_line[kConfigLines] = {&c.bbs_name,        &c.period_name,
                                                &c.host_config_dir, &c.activity_dir,
                                                &c.display_path1,   &c.display_path2};
    for (int line = 0; line < kConfigLines; ++line) {
      // The line is printed counted from 1, as in the file.
      EXPECT_EQ(ConfigValue(config, static_cast<ConfigLine>(line)), *by_line[line]) << line + 1;
    }
  }
}

TEST_F(ReadConfigFileTest, FailuresAreLoggedOrTheRunTimeError) {
  struct Case {
    const char* what;
    bool file_there;
    DosCall failing;
    FailureKind kind;
    const char* message;
  };
  // Without a file the open fails first, so the failing read named in that row is never reached.
  const Case cases[] = {
      {"no file", false, DosCall::kRead, FailureKind::kLogged, "Configuration file not found."},
      {"a failed read", true, DosCall::kRead, FailureKind::kLogged,
       "Invalid parameters specified in configuration file."},
      {"a failed close", true, DosCall::kClose, FailureKind::kRunTimeError, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fake for each case, so neither files nor planned failures carry over.
    FakeDos dos;
    if (c.file_there) dos.files["QUORVELN.CFG"] = CrLfLines({"B", "P", "H", "A", "D1", "D2"});
    FailCall(dos, c.failing, 1, kDosReadFault);
    ScopedFakeDos installed(dos);
    Configuration config;
    RunFailure failure = ReadConfigFile(&config);
    EXPECT_EQ(failure.kind, c.kind);
    // A run-time error has an empty message. What it tells is in its status and file name, checked
    // below.
    EXPECT_EQ(failure.message(), c.message);
    if (c.kind == FailureKind::kRunTimeError) {
      EXPECT_EQ(failure.status, kDosReadFault);
      EXPECT_EQ(failure.file(), "QUORVELN.CFG");
    }
  }
}

}  // namespace

}  // namespace quorveln
