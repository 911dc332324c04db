// What the run saw, handed over as bytes, must give the report the run itself would give.

#include "check/run_seen_record.h"

#include <gtest/gtest.h>

#include <memory>

#include "check/run_seen.h"
#include "input/read_config_file.h"
#include "platform/dos_services.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// A run that reads the configuration, writes display file 1 and stops with a logged failure,
// which the run's failure path appends to the error log there.
RunFailure ReadWriteAndFail(RunValues& run) {
  if (RunFailure failed = ReadConfigFile(&run.config, run.config_lines); failed.failed()) {
    return failed;
  }
  run.config_read = true;
  std::string page(run.config.display_path1.view());
  DosHandle handle = kNoHandle;
  if (Dos().create(page.c_str(), 0, &handle).failed()) return RunTimeError(5, page);
  uint16_t done = 0;
  (void)Dos().write(handle, "@CLS@the page", 13, &done);
  (void)Dos().close(handle);
  return LoggedFailure("Unable to read the host's records.");
}

TEST(RunSeenRecordTest, TheReportFromTheRecordIsTheReportFromTheRun) {
  ScopedTempDir temp;
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host\\", "logs\\", "TOTALS.BBS", "PERIOD.BBS"}));
  WriteWholeFile("TOTALS.BBS", "old page");
  WriteWholeFile("QUORVELN.ERR", CrLfLines({"01-02-27 10:00:00", "     * An old entry.", ""}));
  auto seen = std::make_unique<RunSeen>();
  ForeseeRun(ReadWriteAndFail, seen.get());
  ASSERT_EQ(seen->end.kind, FailureKind::kLogged);

  std::string record = EncodeRunSeen(*seen);
  auto told = std::make_unique<RunSeen>();
  ASSERT_TRUE(DecodeRunSeen(record, told.get()));
  told->foreseeing.native = seen->foreseeing.native;
  told->foreseeing.foresight = seen->foreseeing.foresight;
  EXPECT_EQ(EncodeRunSeen(*told), record);
  HostCheck from_run = ReportRun(*seen);
  HostCheck from_record = ReportRun(*told);
  EXPECT_EQ(from_record.lines, from_run.lines);
  EXPECT_EQ(CheckExitCode(from_record), CheckExitCode(from_run));
  // The report tells the page, the entry and the configuration the run read.
  std::string report;
  for (const std::string& line : from_record.lines) report += line + "\n";
  EXPECT_NE(report.find("\"TOTALS.BBS\" rewritten, 13 bytes"), std::string::npos) << report;
  EXPECT_NE(report.find("Unable to read the host's records."), std::string::npos) << report;
  EXPECT_NE(report.find("THE BOARD"), std::string::npos) << report;
}

TEST(RunSeenRecordTest, ARecordCutShortOrRunningOnIsRefused) {
  ScopedTempDir temp;
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host\\", "logs\\", "TOTALS.BBS", "PERIOD.BBS"}));
  auto seen = std::make_unique<RunSeen>();
  ForeseeRun(ReadWriteAndFail, seen.get());
  std::string record = EncodeRunSeen(*seen);
  for (size_t size = 0; size < record.size(); ++size) {
    auto told = std::make_unique<RunSeen>();
    EXPECT_FALSE(DecodeRunSeen(std::string_view(record).substr(0, size), told.get())) << size;
  }
  auto told = std::make_unique<RunSeen>();
  EXPECT_FALSE(DecodeRunSeen(record + '\0', told.get()));
}

}  // namespace

}  // namespace quorveln
