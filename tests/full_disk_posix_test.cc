// A full disk on a real file system, without root: a file-size limit (RLIMIT_FSIZE, with SIGXFSZ
// as a shell leaves it, which the program ignores) makes the write that would exceed it short
// and the next one fail with EFBIG; /dev/full stands where a display file or the log should be,
// and is refused as no file. Each case checks the way the run ended and what every file holds
// afterwards against a clean run of the same host.

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

const std::string kOldTally = MakeTallyRecord(6, CurrentMonth());
const std::string kNewTally = MakeTallyRecord(7, CurrentMonth());
const std::string kRule = std::string(80, '-') + "\r\n";

enum class Expect { kAbsent, kWhole, kCut };

struct FullDiskCase {
  const char* name;
  const char* path1;
  const char* path2;
  void (*prepare)(const std::string& dir);  // may be null
  int64_t file_size_limit;                  // in bytes; -1: none
  bool limit_past_totals;                   // the limit counts from the end of the totals page
  int exit_code;
  const char* message;  // the logged message, or null for none
  bool tally_updated;
  Expect display1;
  Expect display2;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

void LayOutHost(const std::string& dir, const std::string& path1, const std::string& path2) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/stats");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
  WriteWholeFile(dir + "/stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog({false, true}));
  WriteWholeFile(dir + "/QUORVELN.DAT", kOldTally);
  WriteWholeFile(dir + "/QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", path1, path2}));
}

BoundedRun RunQuorveln(const std::string& dir, int64_t file_size_limit) {
  BoundedRunOptions options;
  options.environment = {{"WCNODEID", "3"}};
  options.file_size_limit = file_size_limit;
  options.timeout_seconds = 60;
  return RunBoundedProgram(QUORVELN_BINARY, dir, options);
}

// Returns the bytes of a plain file, or nothing for a missing file or a link to a device.
std::optional<std::string> ReadIfPresent(const std::string& path) {
  if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
  return ReadWholeFile(path);
}

std::string Size(const std::optional<std::string>& bytes) {
  return bytes ? std::to_string(bytes->size()) + " bytes" : std::string("no file");
}

class FullDiskTest : public ::testing::TestWithParam<FullDiskCase> {
 protected:
  // Makes the pages of a run without a full disk: TOTALS.BBS and PERIOD.BBS.
  void SetUp() override {
    std::string clean = temp_.path + "/clean";
    LayOutHost(clean, "TOTALS.BBS", "PERIOD.BBS");
    BoundedRun run = RunQuorveln(clean, -1);
    ASSERT_EQ(run.result.exit_code, 0) << run.result.standard_error;
    totals_ = ReadWholeFile(clean + "/TOTALS.BBS");
    period_ = ReadWholeFile(clean + "/PERIOD.BBS");
  }

  // Checks what the display file at `path` holds against its whole text `whole`.
  void CheckDisplay(const std::string& path, Expect expect, const std::string& whole,
                    size_t cut_length) {
    SCOPED_TRACE(path);
    std::optional<std::string> bytes = ReadIfPresent(path);
    switch (expect) {
      case Expect::kAbsent:
        EXPECT_FALSE(bytes.has_value());
        break;
      case Expect::kWhole:
        EXPECT_TRUE(bytes == whole) << Size(bytes) << " instead of all " << whole.size();
        break;
      case Expect::kCut:
        EXPECT_TRUE(bytes == whole.substr(0, cut_length))
            << Size(bytes) << " instead of the first " << cut_length;
        break;
    }
  }

  ScopedTempDir temp_;
  std::string totals_;
  std::string period_;
};

TEST_P(FullDiskTest, EndsTheDocumentedWayAndKeepsWhatWasWritten) {
  const FullDiskCase& c = GetParam();
  std::string dir = temp_.path + "/host-under-test";
  LayOutHost(dir, c.path1, c.path2);
  if (c.prepare != nullptr) c.prepare(dir);
  std::optional<std::string> old_log = ReadIfPresent(dir + "/QUORVELN.ERR");
  int64_t limit = c.file_size_limit;
  if (c.limit_past_totals) limit += static_cast<int64_t>(totals_.size());

  BoundedRun run = RunQuorveln(dir, limit);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.result.signal, 0);
  EXPECT_EQ(SanitizerReport(run.result.standard_error), "");
  EXPECT_EQ(run.result.exit_code, c.exit_code) << run.result.standard_error;
  if (c.exit_code != 0) {
    EXPECT_EQ(run.result.standard_error.rfind(
                  "quorveln: run-time error " + std::to_string(c.exit_code) + ":", 0),
              0u)
        << run.result.standard_error;
  }

  std::string log = ReadIfPresent(dir + "/QUORVELN.ERR").value_or("");
  std::string earlier = old_log.value_or("");
  ASSERT_EQ(log.substr(0, earlier.size()), earlier) << "the log lost earlier entries";
  std::string added = log.substr(earlier.size());
  if (c.message != nullptr) {
    EXPECT_NE(added.find("\r\n     * " + std::string(c.message) + "\r\n" + kRule),
              std::string::npos)
        << added;
  } else if (!fs::is_symlink(dir + "/QUORVELN.ERR")) {
    // The log may contain an entry cut off by the limit, but never a complete one.
    EXPECT_EQ(added.find(kRule), std::string::npos) << added;
  }

  EXPECT_EQ(ReadIfPresent(dir + "/QUORVELN.DAT"), c.tally_updated ? kNewTally : kOldTally);
  EXPECT_FALSE(fs::exists(dir + "/QUORVELN.TMP"));

  size_t cut = limit < 0 ? 0 : static_cast<size_t>(limit);
  bool one_file = std::string(c.path1) == c.path2;
  if (one_file) {
    CheckDisplay(dir + "/" + c.path1, c.display1, totals_ + period_, cut);
  } else {
    if (fs::path(c.path1).is_relative()) {
      CheckDisplay(dir + "/" + c.path1, c.display1, totals_, cut);
    }
    if (fs::path(c.path2).is_relative()) {
      CheckDisplay(dir + "/" + c.path2, c.display2, period_, cut);
    }
  }
}

void LogOnDevFull(const std::string& dir) {
  fs::create_symlink("/dev/full", dir + "/QUORVELN.ERR");
}

// An earlier log just below the limit, and no activity log, so the entry does not fit.
void FullLogAndNoActivityLog(const std::string& dir) {
  std::string entry =
      "Mon  3/2/26 - 10:00:00\r\n     * Error reading logs/ACTIVITY.003.\r\n" + kRule;
  std::string log;
  while (log.size() + entry.size() < 990) log += entry;
  WriteWholeFile(dir + "/QUORVELN.ERR", log + std::string(990 - log.size(), '#'));
  fs::remove(dir + "/logs/ACTIVITY.003");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskTest,
    ::testing::Values(
        // A device that is always full is no file: refused at once, as a directory is.
        FullDiskCase{"Display1OnDevFull", "/dev/full", "PERIOD.BBS", nullptr, -1, false, 0,
                     "Can't create display file specified in configuration file.", true,
                     Expect::kAbsent, Expect::kAbsent},
        FullDiskCase{"Display2OnDevFull", "TOTALS.BBS", "/dev/full", nullptr, -1, false, 5, nullptr,
                     true, Expect::kWhole, Expect::kAbsent},
        // Display file 1 cannot be created, and the log for the entry about it is refused.
        FullDiskCase{"ErrorLogOnDevFull", "NOWHERE/TOTALS.BBS", "PERIOD.BBS", LogOnDevFull, -1,
                     false, 5, nullptr, true, Expect::kAbsent, Expect::kAbsent},
        FullDiskCase{"TallyOverTheLimit", "TOTALS.BBS", "PERIOD.BBS", nullptr, 2, false, 101,
                     nullptr, false, Expect::kAbsent, Expect::kAbsent},
        // The tally fits, and the lock's stamp, longer than the tally, does not: the lock holds
        // without it, and the run goes on to the display file and to the log for its entry.
        FullDiskCase{"StampOverTheLimit", "TOTALS.BBS", "PERIOD.BBS", nullptr, 5, false, 101,
                     nullptr, true, Expect::kCut, Expect::kAbsent},
        FullDiskCase{"Display1OverTheLimit", "TOTALS.BBS", "PERIOD.BBS", nullptr, 1000, false, 0,
                     "Could not create display file.", true, Expect::kCut, Expect::kAbsent},
        FullDiskCase{"Display2OverTheLimit", "TOTALS.BBS", "PERIOD.BBS", nullptr, 150, true, 0,
                     "Error writing Temp Stats.", true, Expect::kWhole, Expect::kCut},
        FullDiskCase{"AppendOverTheLimit", "STATS.BBS", "STATS.BBS", nullptr, 300, true, 0,
                     "Error writing Temp Stats.", true, Expect::kCut, Expect::kCut},
        FullDiskCase{"ErrorLogOverTheLimit", "TOTALS.BBS", "PERIOD.BBS", FullLogAndNoActivityLog,
                     1000, false, 101, nullptr, false, Expect::kAbsent, Expect::kAbsent}),
    [](const ::testing::TestParamInfo<FullDiskCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace

}  // namespace quorveln
