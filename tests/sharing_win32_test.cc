// Whole runs while other processes hold the host's files open, as the other nodes of a host do.
// Windows enforces the sharing bits of every open between processes, so these runs show that a
// run's reads deny nobody, that what it writes can be read while it is writing, and what it
// reports when a node has a file to itself. The host is the worked example of
// tests/whole_run_test.cc.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "dosfile/shared_text_file.h"
#include "platform/dos_error.h"
#include "testing/held_file.h"
#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

const std::string kTestData = QUORVELN_TESTDATA;

constexpr uint8_t kWriteDenyNone = 0x41;
constexpr uint8_t kReadWriteDenyNone = 0x42;
constexpr uint8_t kReadDenyNone = 0x40;
constexpr uint8_t kReadDenyWrite = 0x20;
constexpr uint8_t kReadWriteDenyAll = 0x12;
constexpr uint16_t kSharingViolation = 32;

std::string Golden(const std::string& name) { return ReadWholeFile(kTestData + "/" + name); }

class SharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("host");
    std::filesystem::create_directories("stats");
    std::filesystem::create_directories("logs");
    WriteWholeFile("host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
    WriteWholeFile("stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
    WriteWholeFile("logs/ACTIVITY.003", MakeActivityLog({false, true, false, true}));
    WriteWholeFile("QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
    WriteWholeFile("QUORVELN.CFG",
                   CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"}));
  }

  ProgramResult Run() { return RunProgram(QUORVELN_BINARY, {}, dir.path, {{"WCNODEID", "3"}}); }

  // Returns line 2 of the error log's only entry.
  std::string LogMessage() {
    std::string log = ReadWholeFile("QUORVELN.ERR");
    size_t start = log.find("\r\n");
    if (start == std::string::npos) return "(no entry) " + log;
    start += 2;
    return log.substr(start, log.find("\r\n", start) - start);
  }

  void ExpectTheWorkedExample(const ProgramResult& result) {
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    EXPECT_EQ(ReadWholeFile("TOTALS.BBS"), Golden("totals_the_board.bbs"));
    EXPECT_EQ(ReadWholeFile("PERIOD.BBS"), Golden("period_daily.bbs"));
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), MakeTallyRecord(7, CurrentMonth()));
    EXPECT_FALSE(FileExists("QUORVELN.ERR"));
  }

  ScopedTempDir dir;
};

// A node that holds the host's lock (a run, or a hung one): --check tries the lock without
// waiting, says it cannot foresee when a run goes on, and what the run does once it has it.
TEST_F(SharingTest, ACheckTellsOfALockAnotherNodeHolds) {
  WriteWholeFile("QUORVELN.LCK", "");
  std::vector<std::string> lines;
  {
    HeldFile lock("QUORVELN.LCK", HeldFile::Locked::kLocked);
    ASSERT_EQ(lock.open_error, 0);
    ProgramResult check = RunProgram(QUORVELN_BINARY, {"--check"}, dir.path, {{"WCNODEID", "3"}});
    EXPECT_EQ(check.exit_code, 3) << check.standard_output;
    lines = SplitLines(check.standard_output);
  }
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "verdict: cannot foresee when a run here would go on: another process holds the lock "
            "on \"QUORVELN.LCK\" now (another node's run, or a hung one), and a run waits until "
            "it is let go, or four minutes and then ends with run-time error 33; once it has the "
            "lock, a run here would succeed (the run's exit code 0)");
  ExpectTheWorkedExample(Run());
}

TEST_F(SharingTest, RecordsAndLogAreReadWhileOtherNodesWriteThem) {
  for (uint8_t mode : {kWriteDenyNone, kReadWriteDenyNone}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SetUp();
    HeldFile config("host/MAKEWILD.DAT", mode);
    HeldFile stats("stats/NODEINFO.DAT", mode);
    HeldFile log("logs/ACTIVITY.003", mode);
    ASSERT_EQ(config.open_error, 0);
    ASSERT_EQ(stats.open_error, 0);
    ASSERT_EQ(log.open_error, 0);
    ExpectTheWorkedExample(Run());
  }
}

TEST_F(SharingTest, DisplayFilesCanBeReadWhileTheyAreWritten) {
  SharedTextFile display;
  AssignShared(display, "STATS.BBS");
  ASSERT_FALSE(CreateSharedText(display).failed());
  const std::string line(70, 'x');
  ASSERT_FALSE(WriteLine(display, line).failed());
  // The buffer filled up and was written: 128 bytes are in the file.
  ASSERT_FALSE(WriteLine(display, line).failed());
  {
    HeldFile caller("STATS.BBS", kReadDenyNone);
    EXPECT_EQ(caller.open_error, 0);
    EXPECT_EQ(caller.bytes_read, 128u);
  }
  ASSERT_FALSE(CloseShared(display).failed());

  AssignShared(display, "STATS.BBS");
  ASSERT_FALSE(OpenSharedForAppending(display).failed());
  {
    HeldFile caller("STATS.BBS", kReadDenyNone);
    EXPECT_EQ(caller.open_error, 0);
    EXPECT_EQ(caller.bytes_read, 2 * (line.size() + 2));
  }
  EXPECT_FALSE(CloseShared(display).failed());
}

TEST_F(SharingTest, DisplayFilesAreRewrittenUnderCallersWhoDenyNothing) {
  WriteWholeFile("TOTALS.BBS", "the last run's page");
  WriteWholeFile("PERIOD.BBS", "the last run's page");
  HeldFile totals("TOTALS.BBS", kReadDenyNone);
  HeldFile period("PERIOD.BBS", kReadDenyNone);
  ASSERT_EQ(totals.open_error, 0);
  ASSERT_EQ(period.open_error, 0);
  ExpectTheWorkedExample(Run());
}

struct HeldCase {
  const char* file;
  uint8_t mode;
  const char* message;  // the error log's line; empty for none
  int exit_code;
};

// A node has a file to itself, so every open of it fails with a sharing violation, and the run
// ends the same way as whenever that file cannot be opened.
TEST_F(SharingTest, FileHeldByAnotherNodeEndsTheRunAsAnyFailedOpenDoes) {
  const HeldCase cases[] = {
      {"QUORVELN.CFG", kReadWriteDenyAll, "     * Configuration file not found.", 0},
      {"host/MAKEWILD.DAT", kReadWriteDenyAll, "     * host/MAKEWILD.DAT not found.", 0},
      {"stats/NODEINFO.DAT", kReadWriteDenyAll, "     * stats/NODEINFO.DAT not found.", 0},
      {"logs/ACTIVITY.003", kReadWriteDenyAll, "     * Error reading logs/ACTIVITY.003.", 0},
      {"TOTALS.BBS", kReadWriteDenyAll,
       "     * Can't create display file specified in configuration file.", 0},
      // A caller's node that reads the page and lets nobody write to it.
      {"TOTALS.BBS", kReadDenyWrite,
       "     * Can't create display file specified in configuration file.", 0},
      {"PERIOD.BBS", kReadWriteDenyAll, "", kSharingViolation},
      {"QUORVELN.DAT", kReadWriteDenyAll, "", kSharingViolation},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " held with " + std::to_string(c.mode));
    SetUp();
    std::filesystem::remove("QUORVELN.ERR");
    if (!FileExists(c.file)) WriteWholeFile(c.file, "");
    ProgramResult result;
    {
      HeldFile node(c.file, c.mode);
      ASSERT_EQ(node.open_error, 0);
      result = Run();
    }
    EXPECT_EQ(result.exit_code, c.exit_code) << result.standard_error;
    if (c.exit_code == 0) {
      EXPECT_EQ(LogMessage(), c.message);
    } else {
      EXPECT_NE(result.standard_error.find("run-time error 32: sharing violation (" +
                                           std::string(c.file) + ")"),
                std::string::npos)
          << result.standard_error;
      EXPECT_FALSE(FileExists("QUORVELN.ERR"));
    }
  }
}

TEST_F(SharingTest, ColourFileHeldByAnotherNodeLeavesTheDefaults) {
  WriteWholeFile("QuorVeln.CLR", CrLfLines({"1", "1", "1", "1", "1", "1", "1"}));
  HeldFile node("QuorVeln.CLR", kReadWriteDenyAll);
  ASSERT_EQ(node.open_error, 0);
  ExpectTheWorkedExample(Run());
}

}  // namespace

}  // namespace quorveln
