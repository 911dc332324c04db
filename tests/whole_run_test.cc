// Whole runs of the built program on a host set up in a temporary directory, compared byte for
// byte with display files derived by hand from the page layouts.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// Runs the built program as a separate process on a complete host laid out by the fixture, then
// judges it by what it leaves behind: exit code, display pages, error log and tally. A test
// usually spoils or changes one part of the host, calls Run and reads the files back. File names
// here are relative, so the current directory must be the one Run hands to the program. Two kinds
// of ending are told apart: a logged condition with exit code 0, and a run-time error with a code
// of its own. Loops over cases share one directory, so what an earlier case left must be reset or
// allowed for.
const std::string kTestData = QUORVELN_TESTDATA;

std::string Golden(const std::string& name) { return ReadWholeFile(kTestData + "/" + name); }

// Counts CR LF pairs, stepping past both bytes of each one. Text after the last pair is not
// counted: "a\r\nb" gives 1.
int CountLines(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// The worked example: THE BOARD, totals 12345 calls, 42 users, 250 files, 5 messages; the
// Daily period 250 calls, 42 messages, 5 uploads, 0 downloads; six new users counted before
// this run, whose caller is the seventh.
class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("host");
    std::filesystem::create_directories("stats");
    std::filesystem::create_directories("logs");
    WriteWholeFile("host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
    WriteWholeFile("stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
    // The log holds two new users, but only the last caller belongs to this run, so the tally goes
    // from 6 to 7 and not to 8.
    WriteWholeFile("logs/ACTIVITY.003", MakeActivityLog({false, true, false, true}));
    WriteWholeFile("QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
    WriteConfig("Daily", "TOTALS.BBS", "PERIOD.BBS");
  }

  // The program tells these six lines apart by position, so their order must stay as it is.
  void WriteConfig(const std::string& period, const std::string& path1, const std::string& path2) {
    WriteWholeFile("QUORVELN.CFG",
                   CrLfLines({"THE BOARD", period, "host/", "logs/", path1, path2}));
  }

  // The default node 3 matches logs/ACTIVITY.003 from SetUp; another node needs a log of its own.
  ProgramResult Run(const std::string& node = "3") {
    return RunProgram(QUORVELN_BINARY, {}, dir.path, {{"WCNODEID", node}});
  }

  // Returns the second line of the first entry, with its leading spaces but without the CR LF.
  // Later entries are not looked at, so a test with several cases has to remove the log between
  // them.
  std::string LogMessage() {
    std::string log = ReadWholeFile("QUORVELN.ERR");
    size_t start = log.find("\r\n") + 2;
    return log.substr(start, log.find("\r\n", start) - start);
  }

  ScopedTempDir dir;
};

TEST_F(WholeRunTest, WritesBothPagesAsDerivedByHand) {
  ProgramResult result = Run();
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;
  EXPECT_EQ(ReadWholeFile("TOTALS.BBS"), Golden("totals_the_board.bbs"));
  EXPECT_EQ(ReadWholeFile("PERIOD.BBS"), Golden("period_daily.bbs"));
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), MakeTallyRecord(7, CurrentMonth()));
  EXPECT_FALSE(FileExists("QUORVELN.ERR"));
  EXPECT_EQ(result.standard_output, "");  // not a terminal: nothing on standard output
}

TEST_F(WholeRunTest, EqualPathsPutBothPagesInOneFile) {
  // Paths are stored upper-cased, so paths that differ only in letter case are the same file.
  WriteConfig("Daily", "stats.bbs", "STATS.BBS");
  ProgramResult result = Run();
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;
  std::string both = ReadWholeFile("STATS.BBS");
  EXPECT_EQ(both, Golden("totals_the_board.bbs") + Golden("period_daily.bbs"));
  // The two golden pages together, so this also pins the length of the golden files themselves.
  EXPECT_EQ(CountLines(both), 45);
}

TEST_F(WholeRunTest, NoneInAnyCaseWritesTheTotalsPageOnly) {
  for (const char* period : {"NONE", "none", "nOnE"}) {
    SCOPED_TRACE(period);
    WriteConfig(period, "TOTALS.BBS", "PERIOD.BBS");
    // Written again before each run, so that truncating or rewriting the period file would show.
    WriteWholeFile("PERIOD.BBS", "left from an earlier run");
    ProgramResult result = Run();
    ASSERT_EQ(result.exit_code, 0) << result.standard_error;
    EXPECT_EQ(ReadWholeFile("TOTALS.BBS"), Golden("totals_the_board.bbs"));
    EXPECT_EQ(ReadWholeFile("PERIOD.BBS"), "left from an earlier run");
  }
}

TEST_F(WholeRunTest, EmptyDirectoryLogsTheMissingConfigurationOncePerRun) {
  std::filesystem::remove("QUORVELN.CFG");
  ASSERT_EQ(Run().exit_code, 0);
  ASSERT_EQ(Run().exit_code, 0);
  std::string log = ReadWholeFile("QUORVELN.ERR");
  // Two runs, each adding an entry of three lines: the stamp, the message and a rule of dashes.
  EXPECT_EQ(CountLines(log), 6);
  EXPECT_EQ(LogMessage(), "     * Configuration file not found.");
  // The last 82 bytes are the 80 dashes and their CR LF.
  EXPECT_EQ(log.substr(log.size() - 82), std::string(80, '-') + "\r\n");
}

struct FatalCase {
  const char* what;
  void (*prepare)();
  const char* message;
  // True where the run stops only after it has counted the caller. A missing input file stops it
  // before that, while the range check and the creation of display file 1 come later.
  bool tally_updated;
};

TEST_F(WholeRunTest, FatalConditionsAreLoggedAndLeaveWhatWasWritten) {
  const FatalCase cases[] = {
      {"missing host configuration", [] { std::filesystem::remove("host/MAKEWILD.DAT"); },
       "     * host/MAKEWILD.DAT not found.", false},
      {"missing statistics", [] { std::filesystem::remove("stats/NODEINFO.DAT"); },
       "     * stats/NODEINFO.DAT not found.", false},
      {"missing activity log", [] { std::filesystem::remove("logs/ACTIVITY.003"); },
       "     * Error reading logs/ACTIVITY.003.", false},
      {"total out of range",
       [] {
         HostStatistics stats = WorkedExampleStatistics();
         // One more than the largest total the message allows.
         stats.total_files = 10000000;
         WriteWholeFile("stats/NODEINFO.DAT", MakeHostStatsRecord(stats));
       },
       "     * Statistics out of range (greater than 9,999,999).", true},
      {"display file 1 in a missing directory",
       [] {
         WriteWholeFile("QUORVELN.CFG",
                        CrLfLines({"B", "Daily", "host/", "logs/", "NOWHERE/T.BBS", "P.BBS"}));
       },
       "     * Can't create display file specified in configuration file.", true},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back what the previous case removed or changed and sets the tally to 6 again. It
    // deletes nothing, so the error log is removed separately.
    SetUp();
    std::filesystem::remove("QUORVELN.ERR");
    c.prepare();
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    EXPECT_EQ(LogMessage(), c.message);
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"),
              MakeTallyRecord(c.tally_updated ? 7 : 6, CurrentMonth()));
  }
}

TEST_F(WholeRunTest, MissingLogOfNodeOneWithAnEmptyActivityDirectory) {
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "", "TOTALS.BBS", "PERIOD.BBS"}));
  ProgramResult result = RunProgram(QUORVELN_BINARY, {}, dir.path, {{"WCNODEID", ""}});
  EXPECT_EQ(result.exit_code, 0);
  // The directory and file name are joined as they stand, so with no directory the message holds
  // the bare name.
  EXPECT_EQ(LogMessage(), "     * Error reading ACTIVITY.001.");
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), MakeTallyRecord(6, CurrentMonth()));
}

// The same fault in display file 1 is logged and ends with code 0. Here the run ends with a
// nonzero code, names the file on standard error and logs nothing, and the totals page already
// written stays whole.
TEST_F(WholeRunTest, PeriodFileInAMissingDirectoryIsTheRunTimeError) {
  WriteConfig("Daily", "TOTALS.BBS", "NOWHERE/PERIOD.BBS");
  ProgramResult result = Run();
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_NE(result.standard_error.find("NOWHERE/PERIOD.BBS"), std::string::npos);
  EXPECT_FALSE(FileExists("QUORVELN.ERR"));
  EXPECT_EQ(ReadWholeFile("TOTALS.BBS"), Golden("totals_the_board.bbs"));
}

TEST_F(WholeRunTest, ShortTallyEndsTheRunAndStaysAsItWas) {
  // The length 3 is given because the bytes include a zero, at which a plain C string would end
  // after one byte.
  for (const std::string& tally : {std::string(), std::string("\x01\x00\x0C", 3)}) {
    WriteWholeFile("QUORVELN.DAT", tally);
    ProgramResult result = Run();
    EXPECT_EQ(result.exit_code, 100);
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), tally);
    EXPECT_FALSE(FileExists("TOTALS.BBS"));
  }
}

// DOS neither deletes nor creates over a read-only file, so the tally's replace stops at its
// first step with the run-time error, leaving the stored count and everything else untouched.
TEST_F(WholeRunTest, ReadOnlyTallyEndsTheRunAndKeepsTheCount) {
  const std::string tally("\x06\x00\x0C\x00", 4);
  WriteWholeFile("QUORVELN.DAT", tally);
  namespace fs = std::filesystem;
  const fs::perms read_only =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // On POSIX systems the directory's permissions decide whether a file may be removed or replaced,
  // not the file's own mode, so there the refusal has to come from the program itself.
  fs::permissions("QUORVELN.DAT", read_only);
  ProgramResult result = Run();
  fs::permissions("QUORVELN.DAT", read_only | fs::perms::owner_write);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), tally);
  EXPECT_FALSE(FileExists("QUORVELN.TMP"));
  EXPECT_FALSE(FileExists("TOTALS.BBS"));
}

TEST_F(WholeRunTest, FiftyNodesAtOnceLoseNoNewUser) {
  // With no tally the count starts from nothing, so the final figure is exactly the number of runs
  // that were counted.
  std::filesystem::remove("QUORVELN.DAT");
  const int kNodes = 50;
  for (int node = 1; node <= kNodes; ++node) {
    char name[32];
    // The log's extension is padded to three digits while WCNODEID below is not: node 7 reads
    // ACTIVITY.007.
    snprintf(name, sizeof name, "logs/ACTIVITY.%03d", node);
    WriteWholeFile(name, MakeActivityLog({false, true}));
  }
  WriteConfig("Daily", "TOTALS.BBS", "PERIOD.BBS");
  std::vector<ProgramRun> runs;
  for (int node = 1; node <= kNodes; ++node) {
    runs.push_back({QUORVELN_BINARY, {}, dir.path, {{"WCNODEID", std::to_string(node)}}});
  }
  int failures = 0;
  for (const ProgramResult& result : RunProgramsAtOnce(runs)) {
    if (result.exit_code != 0) ++failures;
  }
  EXPECT_EQ(failures, 0);
  // Each node's last caller is new, so 50 runs must give 50. Two runs that read the same old count
  // and both wrote it back plus one would leave less.
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), MakeTallyRecord(kNodes, CurrentMonth()));
}

}  // namespace

}  // namespace quorveln
