// QVCHECK.EXE's check, DOS only: the steps of a run followed by hand, as the other systems'
// check did before it ran the run itself (check_host.cc). What each open and create of the run
// meets it asks the system under it with questions that change nothing (the run's own open for
// reading, ForeseeCreate), as DOSBox and a DOS kernel answer differently.
#include "check/host_findings.h"
#include "check/screen_report.h"

#include <algorithm>
#include <string_view>

#include "common/cp437.h"
#include "common/cp437_unicode.h"
#include "common/decimal_text.h"
#include "common/run_failure.h"
#include "common/short_string.h"
#include "dosfile/lock_file.h"
#include "errors/error_log.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/read_config_file.h"
#include "pages/page_graphs.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"  // CurrentDirectory
#include "platform/dos_services.h"
#include "platform/environment.h"
#include "platform/standard_output.h"
#include "tally/new_user_tally.h"
#include "tally/scan_resume.h"

namespace quorveln {

namespace {

// What the run does to a file it leaves changed, with the words the report tells it in.
enum class Fate : uint8_t { kMade, kRewritten, kRemoved };
constexpr std::string_view kFateWords[] = {" made by the run", " rewritten", " removed"};

// The files the run would leave changed, in the order it changes them.
struct FileLeft {
  std::string name;
  Fate fate;
};
using FilesLeft = std::vector<FileLeft>;

// Adds `name` as made or rewritten, as it is missing or there before the run, or as removed.
void AddLeft(FilesLeft& left, std::string_view name, bool removed = false) {
  // A file already listed under another name (a display file that is the tally) is listed once.
  for (const FileLeft& listed : left) {
    if (SameFile(listed.name, name)) return;
  }
  Fate fate = removed                                                ? Fate::kRemoved
              : DescribePath(name).finding == DosPathFinding::kFound ? Fate::kRewritten
                                                                     : Fate::kMade;
  left.push_back({std::string(name), fate});
}

// What the run's open for reading of `path` answers: the open itself, which changes nothing,
// closed at once.
uint16_t OpenAnswer(std::string_view path) {
  std::string name(path);
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().open(name.c_str(), kOpenReadCompat, &handle).code;
  if (error == 0) (void)Dos().close(handle);
  return error;
}

uint16_t CreateAnswer(std::string_view path) {
  std::string name(path);
  return ForeseeCreate(name.c_str());
}

// Checks the lock a run takes on the tally: it opens QUORVELN.LCK, and the first run creates it.
RunFailure CheckLock(Checker& c) {
  c.AddFile("lock file", kHostLockName, true);
  AddStandingLockWarnings(c);
  uint16_t error = OpenAnswer(kHostLockName);
  if (error == kDosFileNotFound) error = CreateAnswer(kHostLockName);
  return RunTimeErrorUnless0(error, kHostLockName);
}

// The tally's replace: the new record goes over QUORVELN.DAT (made where there is none), and a
// leftover QUORVELN.TMP goes, before the record is made or after it is rewritten.
void AddTallyLeft(FilesLeft& left) {
  bool tally = DescribePath(kTallyFileName).finding == DosPathFinding::kFound;
  bool temp = DescribePath(kTallyTempName).finding == DosPathFinding::kFound;
  if (tally) AddLeft(left, kTallyFileName);
  if (temp) AddLeft(left, kTallyTempName, true);
  if (!tally) AddLeft(left, kTallyFileName);
}

// Checks that the run can create QUORVELN.TMP for the new record, which it does after the
// scan.
RunFailure CheckTempCreate(Checker& c) {
  DosPathReport temp = DescribePath(kTallyTempName);
  uint16_t error = CreateAnswer(kTallyTempName);
  if (error != 0 && temp.finding == DosPathFinding::kFound) {
    c.Add("warning: QUORVELN.TMP is " +
          std::string(temp.is_directory ? "a directory" : "a read-only file") +
          ", which the run cannot write its new record over; " +
          (temp.is_directory ? "remove it"
                             : "make it writable, as it may hold the only stored count, which "
                               "removing it would lose"));
  }
  return RunTimeErrorUnless0(error, kTallyTempName);
}

RunFailure CheckTally(Checker& c, const Configuration& config, uint16_t* new_count,
                      std::string* log_path_out) {
  uint16_t month = GetDate().month;
  DosPathReport dat = c.AddFile("tally", kTallyFileName);
  if (dat.finding != DosPathFinding::kFound) {
    c.AddFile("tally's temporary", kTallyTempName, true);
  } else {
    AddLeftoverTempNote(c);
  }
  AddShortTallyWarning(c, dat);
  StoredTally stored;
  if (RunFailure read = ReadStoredTally(&stored); read.failed()) return read;
  AddStoredTallyFindings(c, stored, month);
  uint16_t count = stored.found && stored.month == month ? stored.count : 0;
  std::string node = CheckNode(c);
  AddOtherNodesFinding(c, config);
  ShortString<3> node_number = NodeNumber();
  std::string log_path = ActivityLogPath(config.activity_dir.view(), node_number);
  *log_path_out = log_path;
  AddNodeSpaceWarning(c, node, log_path, c.AddFile("activity log", log_path));
  AddCountAgainNote(c, log_path);
  uint16_t scanned = count;
  if (RunFailure scan = ScanActivityLog(config.activity_dir.view(), node_number, &scanned);
      scan.failed()) {
    return scan;
  }
  // The run could not write its count over such a file. It finds that out after the scan, so a
  // failure of the scan is reported first.
  if (stored.temp_open_error != 0) return RunTimeError(stored.temp_open_error, kTallyTempName);
  AddScanFindings(c, count, scanned, month);
  *new_count = scanned;
  return CheckTempCreate(c);
}

RunFailure CheckColors(Checker& c, ColorSlots* slots) {
  DosPathReport file = c.AddFile("colour file", kColorFileName);
  *slots = DefaultColorSlots();
  if (RunFailure read = ReadColorFile(slots); read.failed()) return read;
  AddUnreadableColorFinding(c, OpenAnswer(kColorFileName));
  AddColorFindings(c, file, *slots);
  return Succeeded();
}

// What the run's create of display file `path` answers; where the file may not be written, says
// so.
uint16_t DisplayCreateAnswer(Checker& c, std::string_view path, const DosPathReport& report) {
  uint16_t error = CreateAnswer(path);
  if (error != 0 && report.finding == DosPathFinding::kFound && !report.is_directory) {
    AddWriteRefusal(c, report);
  }
  return error;
}

RunFailure CheckDisplayFile1(Checker& c, const Configuration& config,
                             const std::vector<OwnFile>& own) {
  std::string_view path = config.display_path1.view();
  DosPathReport report = c.AddFile("display file 1", path, true);
  uint16_t error = DisplayCreateAnswer(c, path, report);
  if (error == 0) {
    c.Add(report.finding == DosPathFinding::kFound
              ? "  the totals page is rewritten in place"
              : "  the totals page goes into a new file there; the directory takes new files");
  }
  AddDisplayPathFindings(c, config, own);
  return error == 0 ? Succeeded() : LoggedFailure(kDisplayFile1NotCreated);
}

RunFailure CheckDisplayFile2(Checker& c, const Configuration& config) {
  if (Equal(config.display_path1, config.display_path2)) {
    c.Add(
        "display file 2: the same path as display file 1, so the period page is appended to "
        "it");
    return Succeeded();
  }
  std::string_view path = config.display_path2.view();
  DosPathReport report = c.AddFile("display file 2", path, true);
  if (uint16_t error = DisplayCreateAnswer(c, path, report)) return RunTimeError(error, path);
  c.Add(report.finding == DosPathFinding::kFound
            ? "  the period page is rewritten in place"
            : "  the period page goes into a new file there; the directory takes new files");
  return Succeeded();
}

// Reads the host's two records as a run does and lists the figures a run would draw.
RunFailure CheckHostRecords(Checker& c, const Configuration& config, HostStatistics* stats,
                            std::string* stats_path_out) {
  HostConfigRecord host_config;
  std::string config_path = Concat({config.host_config_dir.view(), kHostConfigFileName});
  DosPathReport config_file = c.AddFile("host configuration", config_path);
  if (RunFailure read = ReadHostConfig(config.host_config_dir.view(), &host_config);
      read.failed()) {
    return read;
  }
  AddHostConfigFindings(c, config_path, config_file, host_config);
  HostStatsRecord host_stats;
  std::string stats_path = Concat({NodeInfoDir(host_config), kHostStatsFileName});
  *stats_path_out = stats_path;
  DosPathReport stats_file = c.AddFile("host statistics", stats_path);
  if (RunFailure read = ReadHostStats(host_config, &host_stats); read.failed()) return read;
  *stats = DecodeHostStats(host_stats);
  AddHostStatsFindings(c, stats_path, stats_file, *stats);
  return Succeeded();
}

// A logged failure goes into QUORVELN.ERR, under the lock file QUORVELN.ELK, which the run makes
// where it can. If the run cannot open, create or write the log, it ends with the run-time error
// on QUORVELN.ERR instead of writing the entry.
RunFailure CheckErrorLog(Checker& c, const RunFailure& failure, FilesLeft& left) {
  if (DescribePath(kErrorLogLockName).finding != DosPathFinding::kFound &&
      CreateAnswer(kErrorLogLockName) == 0) {
    AddLeft(left, kErrorLogLockName);
  }
  DosPathReport log = c.AddFile("error log", kErrorLogName, true);
  bool found = log.finding == DosPathFinding::kFound;
  // A missing log is made as the create answers (a full root refuses it); one that is there is
  // opened for appending, which a directory or a read-only file refuses.
  uint16_t status = log.error;
  if (status == 0 && !found) status = CreateAnswer(kErrorLogName);
  if (status == 0 && (log.is_directory || !log.writable)) status = kDosAccessDenied;
  if (status == 0) {
    c.Add(found ? "  the entry is added at its end"
                : "  it is made for the entry; the directory takes new files");
    AddLeft(left, kErrorLogName);
    return failure;
  }
  std::string why = log.error != 0     ? "the name is not found as one file"
                    : log.is_directory ? "it is a directory; remove it"
                    : found            ? "it is read-only; make it writable"
                                       : "the current directory takes no new files";
  c.Add("warning: the run would log " + Quoted(failure.message()) +
        ", but it cannot write QUORVELN.ERR (" + why + "), so it ends with run-time error " +
        Number(status) + " instead and leaves no entry");
  return RunTimeError(status, kErrorLogName);
}

// Follows the steps of a run, in order, as far as it would get; returns how the run ends there.
RunFailure WalkSteps(Checker& c, FilesLeft& left) {
  Configuration config;
  ConfigFileLines lines;
  c.Add("quorveln --check in " + CurrentDirectory());
  c.AddFile("configuration", kConfigFileName);
  if (RunFailure read = ReadConfigFile(&config, &lines); read.failed()) return read;
  AddConfigLines(c, config, lines);

  HostStatistics stats;
  std::string stats_path;
  if (RunFailure read = CheckHostRecords(c, config, &stats, &stats_path); read.failed()) {
    return read;
  }
  // A lock file that is there already is only opened (or stamped, without SHARE).
  bool lock_made = DescribePath(kHostLockName).finding != DosPathFinding::kFound;
  if (RunFailure lock = CheckLock(c); lock.failed()) return lock;
  if (lock_made) AddLeft(left, kHostLockName);
  uint16_t new_count = 0;
  std::string log_path;
  if (RunFailure tally = CheckTally(c, config, &new_count, &log_path); tally.failed()) {
    return tally;
  }
  AddTallyLeft(left);
  ColorSlots slots;
  if (RunFailure colors = CheckColors(c, &slots); colors.failed()) return colors;

  // The run draws each page's graph before it writes the page.
  if (RunFailure range = CheckGraphRange(TotalsGraph(stats)); range.failed()) return range;
  if (RunFailure page = CheckDisplayFile1(c, config, RunOwnFiles(config, stats_path, log_path));
      page.failed()) {
    return page;
  }
  AddLeft(left, config.display_path1.view());
  if (!WantsPeriodPage(config)) {
    c.Add("display file 2: not written, the period page being off");
  } else {
    if (RunFailure range = CheckGraphRange(PeriodGraph(stats, new_count)); range.failed()) {
      return range;
    }
    if (RunFailure page = CheckDisplayFile2(c, config); page.failed()) return page;
    AddLeft(left, config.display_path2.view());
  }
  // The resume record is saved last, where it can be; its failure changes nothing.
  DosPathReport resume = DescribePath(kScanResumeFileName);
  if (resume.finding == DosPathFinding::kFound ? !resume.is_directory && resume.writable
                                               : CreateAnswer(kScanResumeFileName) == 0) {
    AddLeft(left, kScanResumeFileName);
  }
  return Succeeded();
}

void WalkTheRun(Checker& c) {
  FilesLeft left;
  RunFailure failure = WalkSteps(c, left);
  RunFailure end = failure.kind == FailureKind::kLogged ? CheckErrorLog(c, failure, left) : failure;
  for (const FileLeft& file : left) {
    c.Add("leaves: " + Quoted(file.name) + std::string(kFateWords[static_cast<int>(file.fate)]));
  }
  c.Add(end.kind == FailureKind::kLogged
            ? Verdict(LoggedFailure(LoggedMessage(end.message())), false)
            : Verdict(end, c.check.bulletins_wrong));
  c.check.run_succeeds = !end.failed();
}

}  // namespace

// The run's sequence and the foreseeing table do not fit beside the findings in the DOS
// program's one 64 KiB code segment, so QVCHECK.EXE still walks the run's steps by hand.
HostCheck CheckHost(RunSequence /*make_bulletins*/) {
  Checker c;
  WalkTheRun(c);
  return c.check;
}

int ShowHostCheck(RunSequence make_bulletins) {
  HostCheck check = CheckHost(make_bulletins);
  for (const std::string& line :
       FitReportToScreen(check.lines, kScreenReportWidth, kScreenSummaryRows, OutputIsScreen())) {
    if (!WriteOutputLine(line)) return 1;
  }
  return check.run_succeeds && !check.bulletins_wrong ? 0 : 1;
}

}  // namespace quorveln
