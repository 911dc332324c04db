// A FIFO where a run opens a file of the host or its own. An open for reading of a FIFO that
// nobody writes to waits for ever, and the node with it, while it holds the host's lock: every
// such open is refused at once with access denied, as a directory is, and the run ends the way
// it ends for a file it may not open. Each case runs the built program on a host whose last
// caller was new (the tally goes from 6 to 7), within a time limit far below any wait.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/stats");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
  WriteWholeFile(dir + "/stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog({false, true}));
  WriteWholeFile(dir + "/QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  WriteWholeFile(dir + "/QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"}));
}

struct FifoCase {
  const char* fifo;     // the file made a FIFO, under the host's directory
  int exit_code;        // a run-time error names the FIFO's file
  const char* message;  // the logged message; null: nothing logged
  uint16_t tally;       // QUORVELN.DAT's count afterwards; 0: not looked at (it is the FIFO)
  int pages;            // display pages written: TOTALS.BBS, then PERIOD.BBS
  bool no_activity_log = false;  // the log removed, so that the run logs an entry
};

void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.fifo; }

// Returns the message of the log's only entry, or nothing if there is no log file.
std::optional<std::string> LoggedMessage(const std::string& path) {
  if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
  static const std::regex kEntry(
      "[A-Z][a-z]{2}  [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} - [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"
      "     \\* ([^\r]*)\r\n-{80}\r\n");
  std::string log = ReadWholeFile(path);
  std::smatch match;
  if (!std::regex_match(log, match, kEntry)) return "(not one entry) " + log;
  return match[1].str();
}

class NotAPlainFileTest : public ::testing::TestWithParam<FifoCase> {
 protected:
  ScopedTempDir temp_;
};

TEST_P(NotAPlainFileTest, IsRefusedAtOnce) {
  const FifoCase& c = GetParam();
  std::string dir = temp_.path + "/host";
  LayOutHost(dir);
  if (c.no_activity_log) fs::remove(dir + "/logs/ACTIVITY.003");
  std::string fifo = dir + "/" + c.fifo;
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);

  BoundedRunOptions options;
  options.environment = {{"WCNODEID", "3"}};
  options.timeout_seconds = 20;
  BoundedRun run = RunBoundedProgram(QUORVELN_BINARY, dir, options);
  ASSERT_FALSE(run.timed_out) << "the run waited on the FIFO";
  EXPECT_EQ(SanitizerReport(run.result.standard_error), "");
  EXPECT_EQ(run.result.exit_code, c.exit_code) << run.result.standard_error;
  if (c.exit_code != 0) {
    EXPECT_EQ(run.result.standard_error, "quorveln: run-time error " + std::to_string(c.exit_code) +
                                             ": file access denied (" + c.fifo + ")\n");
  }
  std::optional<std::string> message = LoggedMessage(dir + "/QUORVELN.ERR");
  EXPECT_EQ(message, c.message ? std::optional<std::string>(c.message) : std::nullopt);
  if (c.tally != 0) {
    EXPECT_EQ(ReadWholeFile(dir + "/QUORVELN.DAT"), MakeTallyRecord(c.tally, CurrentMonth()));
  }
  EXPECT_EQ(fs::is_regular_file(dir + "/TOTALS.BBS"), c.pages >= 1);
  EXPECT_EQ(fs::is_regular_file(dir + "/PERIOD.BBS"), c.pages == 2);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

INSTANTIATE_TEST_SUITE_P(
    Fifos, NotAPlainFileTest,
    ::testing::Values(
        // The host's files: one the run cannot open, as a directory there would be.
        FifoCase{"logs/ACTIVITY.003", 0, "Error reading logs/ACTIVITY.003.", 6, 0},
        FifoCase{"QUORVELN.CFG", 0, "Configuration file not found.", 6, 0},
        FifoCase{"host/MAKEWILD.DAT", 0, "host/MAKEWILD.DAT not found.", 6, 0},
        FifoCase{"stats/NODEINFO.DAT", 0, "stats/NODEINFO.DAT not found.", 6, 0},
        // The colour file is optional: the default colours.
        FifoCase{"QuorVeln.CLR", 0, nullptr, 7, 2},
        // The run's own files.
        FifoCase{"QUORVELN.DAT", 5, nullptr, 0, 0}, FifoCase{"QUORVELN.TMP", 5, nullptr, 6, 0},
        FifoCase{"QUORVELN.LCK", 5, nullptr, 6, 0},
        FifoCase{"QUORVELN.ERR", 5, nullptr, 6, 0, true},
        // Its lock only keeps entries apart, so the entry is written without it.
        FifoCase{"QUORVELN.ELK", 0, "Error reading logs/ACTIVITY.003.", 6, 0, true},
        FifoCase{"PERIOD.BBS", 5, nullptr, 7, 1},
        // The resume record only saves work: the run is as without it.
        FifoCase{"QUORVELN.SCN", 0, nullptr, 7, 2}),
    [](const ::testing::TestParamInfo<FifoCase>& param_info) {
      std::string name = param_info.param.fifo;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace

}  // namespace quorveln
