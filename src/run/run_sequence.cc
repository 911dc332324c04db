#include "run/run_sequence.h"

#include <memory>

#include "check/run_values.h"
#include "common/decimal_text.h"
#include "common/product.h"
#include "console/console.h"
#include "console/show_banner.h"
#include "console/show_summary.h"
#include "dosfile/lock_file.h"
#include "errors/error_log.h"
#include "errors/run_time_error.h"
#include "graph/compute_column.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/read_config_file.h"
#include "pages/bulletin_pages.h"
#include "pages/display_lock.h"
#include "pages/page_graphs.h"
#include "pages/write_display_file.h"
#include "tally/new_user_tally.h"

namespace quorveln {

namespace {

constexpr uint8_t kBannerBackground = 1;  // blue
constexpr uint8_t kBannerFrame = 8;       // dark grey
constexpr uint8_t kBannerText = 14;       // yellow

// Draws the columns of one graph. A value out of range is a logged failure, reported before
// anything is drawn.
RunFailure DrawGraph(CellGrid& grid, const ColorSlots& colors, const PageGraph& graph) {
  RunFailure range = CheckGraphRange(graph);
  for (int i = 0; i < graph.count && !range.failed(); ++i) {
    ComputeColumn(grid, colors, graph.graph_type, graph.values[i].value, graph.values[i].column);
  }
  return range;
}

// One page's graph and lines, about 7 KiB. They live on the heap because the DOS build's stack
// is small.
struct PageScratch {
  CellGrid grid;
  DisplayLines lines;
};

// Draws, composes and writes one page.
RunFailure MakeBulletin(const BulletinPage& page, const RunValues& run,
                        const HostStatistics& stats) {
  auto scratch = std::make_unique<PageScratch>();
  RunFailure drawn =
      DrawGraph(scratch->grid, run.color_slots, page.graph(stats, run.new_user_count));
  if (drawn.failed()) return drawn;
  ComposeBulletinPage(page, scratch->lines, scratch->grid, run.color_slots, run.config);
  return page.write(run.config, scratch->lines);
}

// A logged failure goes into the error log; if writing the log fails, that becomes the run-time
// error. A run-time error is reported in one line (errors/run_time_error.h). Returns the run-time
// error's status as the exit code, or 0.
int EndAfterFailure(Console& console, const RunFailure& failure) {
  // The error log's lock is let go here, where the run ends.
  HeldLock log_lock;
  RunFailure end = EndWithLogEntry(failure, &log_lock);
  if (end.kind != FailureKind::kRunTimeError) return 0;
  // The report is written where the cursor stands, which may be inside the summary box: it goes
  // on a line of its own below the screens, which stay as they were.
  ConsoleMoveBelowWritten(console);
  ReportRunTimeError(end.status, end.file());
  return end.status;
}

}  // namespace

// Does everything between the banner and the end. Every step closes the files it opened before
// it returns a failure, ignoring the results of those closes, so the first failure is the one
// reported.
RunFailure MakeBulletins(Console& console, RunValues& run, HeldLock* display_lock) {
  if (RunFailure failure = ReadConfigFile(&run.config, run.config_lines); failure.failed()) {
    return failure;
  }
  run.config_read = true;
  RunFailure read = ReadHostConfig(run.config.host_config_dir.view(), &run.host_config_record);
  if (read.failed()) return read;
  run.host_config_read = true;
  read = ReadHostStats(run.host_config_record, &run.host_stats_record);
  if (read.failed()) return read;
  run.host_stats_read = true;
  HostStatistics stats = DecodeHostStats(run.host_stats_record);
  ShowSummary(console, run.config.period_name, stats);
  run.node = NodeNumber();
  RunFailure counted = UpdateNewUserTally(run.config.activity_dir.view(), run.node,
                                          &run.new_user_count, &run.scan_resume);
  if (counted.failed()) return counted;
  run.tally_counted = true;
  if (RunFailure failure = ReadColorFile(&run.color_slots); failure.failed()) return failure;
  run.colors_read = true;
  if (DosStatus locked = LockDisplayFiles(display_lock); locked.failed()) {
    return RunTimeError(locked.code, kHostLockName);
  }
  RunFailure made = Succeeded();
  for (const BulletinPage& page : kBulletinPages) {
    if (!made.failed() && page.wanted(run.config)) made = MakeBulletin(page, run, stats);
  }
  // After a failure the caller holds the lock until the error-log entry is written, so no
  // other node writes the display files before it.
  if (made.failed()) return made;
  // Saved last, still under the host's lock: written earlier, the record could use up space on
  // a nearly full disk that a display file needed. Its failure changes nothing.
  SaveScanResume(run.scan_resume);
  return RunTimeErrorUnless0(UnlockDisplayFiles(*display_lock).code, kHostLockName);
}

RunFailure MakeBulletinsUnseen(RunValues& run) {
  auto console = std::make_unique<Console>();
  ConsoleStart(*console, kSystemTerminal, ConsoleOutput::kOff);
  HeldLock display_lock;
  return MakeBulletins(*console, run, &display_lock);
}

int RunQuorveln() {
  // About 6 KiB of screen, so it lives on the heap like the run's values.
  auto console = std::make_unique<Console>();
  ConsoleStart(*console, kSystemTerminal, ConsoleOutput::kIfPresent);
  ConsoleClear(*console);
  ShowBanner(*console, kBannerBackground, kBannerFrame, kBannerText, kProductTitle, kCopyrightYear);
  // After a failure the console is left as it is, for the sysop to see.
  // About 6 KiB with the host's configuration record, so it lives on the heap like the page
  // scratch.
  auto values = std::make_unique<RunValues>();
  // Let go where the run ends: after a failed display file, only once the error log has its
  // entry.
  HeldLock display_lock;
  if (RunFailure failure = MakeBulletins(*console, *values, &display_lock); failure.failed()) {
    ConsoleFlush(*console);
    int exit_code = EndAfterFailure(*console, failure);
    (void)UnlockDisplayFiles(display_lock);
    return exit_code;
  }
  ConsoleRestore(*console);
  ConsoleClear(*console);
  return 0;
}

}  // namespace quorveln
