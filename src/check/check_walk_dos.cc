// QVCHECK.EXE's check, DOS only: the steps of a run followed by hand, as the other systems'
// check did before it ran the run itself (check_host.cc). What each open and create of the run
// meets it asks the system under it with questions that change nothing (the run's own open for
// reading, ForeseeCreate), as DOSBox and a DOS kernel answer differently.
#include "check/host_findings.h"
#include "check/screen_report.h"

#include <algorithm>
#include <string_view>

#include "common/cell_grid.h"
#include "common/cp437.h"
#include "common/cp437_unicode.h"
#include "common/decimal_text.h"
#include "common/fill_in.h"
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

// The directory that holds the lock on `lock`, or with `stamp` the stamp in it.
std::string LockDirectory(std::string_view lock, bool stamp) {
  char directory[kLockNameSize];
  LockDirectoryName(lock, directory);
  return stamp ? Concat({directory, "\\STAMP"}) : std::string(directory);
}

// Whether `path` is the host's lock directory, or with `stamp` its stamp: the run holds both
// while it writes the pages.
bool IsHeldLock(std::string_view path, bool stamp) {
  return SameFile(path, LockDirectory(kHostLockName, stamp));
}

// Adds `name` as made or rewritten, as it is missing or there before the run, or as removed.
void AddLeft(FilesLeft& left, std::string_view name, bool removed = false) {
  // A display file that is the lock's stamp goes with the lock.
  if (!removed && IsHeldLock(name, true)) return;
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

// The room on the disk of the current directory, as function 36h and the root directory's own
// entries tell it (kPlenty where the disk does not tell). The walk follows the clusters and names
// the run takes; where the disk is short of them and what the run meets depends on what no
// question tells (the error DOS gives for a full root, the size of a page the walk does not
// compose), `cannot` says so, and what the run would do.
constexpr int32_t kPlenty = 0x10000000;
struct Room {
  int32_t clusters = kPlenty;
  int32_t entries = kPlenty;
  int32_t cluster_size = 1;
  std::string_view cannot;
  // What the verdict says after the cause: how the run ends with room enough, or nothing where
  // the cause is not the room.
  std::string_view then = "; with room enough, ";
  bool page_in_lock = false;  // a display file is in the lock directory the run holds
};

constexpr std::string_view kHeldLockUnknown =
    "a display file is the lock directory QUORVELN.LCD, which the run holds while it writes the "
    "pages, and no directory here tells what DOS answers to a create over one (2 in DOSBox, 5 on "
    "a DOS kernel)";
constexpr int32_t kLockDirectoryClusters = 2;  // the directory and its stamp
// A page at its longest: every line of the page at its longest, with its CR LF.
constexpr int32_t kLongestPageBytes = (kDisplayLineCount + 1) * (255 + 2);
constexpr std::string_view kFullRootLock =
    "the root directory has no free entry for the lock directory QUORVELN.LCD once QUORVELN.LCK "
    "is made: a run would stop with the run-time error that DOS gives for a full root directory "
    "(4 on FreeDOS) on QUORVELN.LCK, which no question tells without making a name";
constexpr std::string_view kFullRootTemp =
    "the root directory has too few free entries for QUORVELN.TMP once the run has made "
    "QUORVELN.LCK and its lock directory QUORVELN.LCD: a run would stop with the run-time error "
    "that DOS gives for a full root directory (4 on FreeDOS) on QUORVELN.TMP, which no question "
    "tells without making a name";
constexpr std::string_view kShortPages =
    "the disk has too few free clusters or root entries for the pages at their longest, and the "
    "check does not compose them: a run would stop where a page does not fit, with an error-log "
    "entry (the run's exit code 0), run-time error 101, or the error DOS gives for a full root "
    "directory (4 on FreeDOS), on that file or QUORVELN.ERR";
constexpr std::string_view kShortLog =
    "the disk has too few free clusters or root entries for the error log's lock and entry: a "
    "run would write its entry where they fit, or stop with run-time error 101, or the error DOS "
    "gives for a full root directory (4 on FreeDOS), on QUORVELN.ERR";

int32_t ClustersOf(std::string_view path, const Room& room) {
  DosPathReport report = DescribePath(path);
  if (report.finding != DosPathFinding::kFound || report.is_directory) return 0;
  return static_cast<int32_t>((report.size + room.cluster_size - 1) / room.cluster_size);
}

int32_t IsNew(std::string_view path) {
  return DescribePath(path).finding == DosPathFinding::kFound ? 0 : 1;
}

// A lock directory that stands is taken over by the run, which removes it and its stamp when it
// lets go. A file of that name, or a stamp that is a directory, refuses the lock instead.
void AddStandingLockLeft(FilesLeft& left, std::string_view lock) {
  std::string directory = LockDirectory(lock, false);
  std::string stamp = LockDirectory(lock, true);
  DosPathReport stamped = DescribePath(stamp);
  if (!DescribePath(directory).is_directory || stamped.is_directory) return;
  if (stamped.finding == DosPathFinding::kFound) AddLeft(left, stamp, true);
  AddLeft(left, directory, true);
}

// Says that the check cannot foresee the run, unless it said so already.
void CannotForesee(Room& room, bool short_of_room, std::string_view why) {
  if (short_of_room && room.cannot.empty()) room.cannot = why;
}

// Checks the lock a run takes on the tally: it opens QUORVELN.LCK, and the first run creates it.
// A run without SHARE then makes the lock directory, which a full disk or root refuses with an
// error that DOS tells by the same call there, where it makes nothing.
RunFailure CheckLock(Checker& c, Room& room, FilesLeft& left) {
  c.AddFile("lock file", kHostLockName, true);
  AddStandingLockWarnings(c);
  int32_t lock_new = IsNew(kHostLockName);
  uint16_t error = OpenAnswer(kHostLockName);
  if (error == kDosFileNotFound) error = CreateAnswer(kHostLockName);
  // The file stays made where the directory is refused after it.
  if (error == 0 && lock_new != 0) AddLeft(left, kHostLockName);
  std::string directory = LockDirectory(kHostLockName, false);
  DosPathReport standing = DescribePath(directory);
  if (standing.is_directory) {
    // A directory that stands holds its clusters already. The run reads its holder's stamp,
    // missing or not, and takes it over by writing its own.
    room.clusters += kLockDirectoryClusters;
    std::string stamp = LockDirectory(kHostLockName, true);
    uint16_t read = OpenAnswer(stamp);
    if (error == 0) {
      error = read == 0 || read == kDosFileNotFound || read == kDosPathNotFound
                  ? CreateAnswer(stamp)
                  : read;
    }
  } else if (error == 0) {
    // A make over a file of that name makes nothing, as on a full disk or root.
    if (standing.finding == DosPathFinding::kFound || room.clusters == 0 || room.entries == 0) {
      error = ForeseeMakeDirectory(directory.c_str());
    } else {
      CannotForesee(room, room.entries <= lock_new, kFullRootLock);
    }
  }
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
RunFailure CheckTempCreate(Checker& c, Room& room) {
  DosPathReport temp = DescribePath(kTallyTempName);
  uint16_t error = CreateAnswer(kTallyTempName);
  if (error != 0 && temp.finding == DosPathFinding::kFound) {
    c.Add(temp.is_directory
              ? "warning: QUORVELN.TMP is a directory, which the run cannot write its new record "
                "over; remove it"
              : "warning: QUORVELN.TMP is a read-only file, which the run cannot write its new "
                "record over; make it writable, as it may hold the only stored count, which "
                "removing it would lose");
  }
  if (error != 0) return RunTimeError(error, kTallyTempName);
  // Names and clusters the run has taken by then: QUORVELN.LCK where it made it, the lock
  // directory and its stamp.
  bool temp_new = temp.finding != DosPathFinding::kFound || IsNew(kTallyFileName) != 0;
  CannotForesee(room, room.entries < IsNew(kHostLockName) + 1 + (temp_new ? 1 : 0), kFullRootTemp);
  if (room.clusters > kLockDirectoryClusters) return Succeeded();
  c.Add(
      "warning: the disk has too few free clusters: the lock directory QUORVELN.LCD and its "
      "stamp take them, and QUORVELN.TMP gets none for the new record");
  return RunTimeError(kDosDiskWrite, kTallyTempName);
}

RunFailure CheckTally(Checker& c, const Configuration& config, Room& room, uint16_t* new_count,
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
  return CheckTempCreate(c, room);
}

RunFailure CheckColors(Checker& c, ColorSlots* slots) {
  DosPathReport file = c.AddFile("colour file", kColorFileName);
  *slots = DefaultColorSlots();
  if (RunFailure read = ReadColorFile(slots); read.failed()) return read;
  AddUnreadableColorFinding(c, OpenAnswer(kColorFileName));
  AddColorFindings(c, file, *slots);
  return Succeeded();
}

// What a create over a directory answers (2 in DOSBox, 5 on a DOS kernel), asked of one that
// stands: the parent of the current directory (a root has none), else the host configuration's
// or the logs'.
uint16_t CreateOverDirectoryAnswer(const Configuration& config, Room& room) {
  for (std::string_view directory :
       {std::string_view(".."), config.host_config_dir.view(), config.activity_dir.view()}) {
    // Without the separators at its end; a root ("C:\\", then "C:") is not asked.
    directory = directory.substr(0, directory.find_last_not_of("/\\") + 1);
    if (directory.empty() || directory.back() == ':') continue;
    DosPathReport report = DescribePath(directory);
    if (report.finding == DosPathFinding::kFound && report.is_directory) {
      return CreateAnswer(directory);
    }
  }
  room.cannot = kHeldLockUnknown;
  room.then = {};
  return 0;
}

// What the run's create of display file `path` answers; where the file may not be written, says
// so. The stamp is written over, and goes with the lock directory when the run lets go of it.
uint16_t DisplayCreateAnswer(Checker& c, const Configuration& config, std::string_view path,
                             const DosPathReport& report, Room& room) {
  if (IsHeldLock(path, false)) return CreateOverDirectoryAnswer(config, room);
  if (IsHeldLock(path, true)) return 0;
  // A page in the lock directory is made there, and keeps the run from removing the directory.
  if (size_t cut = path.find_last_of("/\\");
      cut != std::string_view::npos && IsHeldLock(path.substr(0, cut), false)) {
    room.page_in_lock = true;
    return 0;
  }
  uint16_t error = CreateAnswer(path);
  if (error != 0 && report.finding == DosPathFinding::kFound && !report.is_directory) {
    AddWriteRefusal(c, report);
  }
  return error;
}

RunFailure CheckDisplayFile1(Checker& c, const Configuration& config,
                             const std::vector<OwnFile>& own, Room& room) {
  std::string_view path = config.display_path1.view();
  DosPathReport report = c.AddFile("display file 1", path, true);
  uint16_t error = DisplayCreateAnswer(c, config, path, report, room);
  if (error == 0) {
    c.Add(report.finding == DosPathFinding::kFound
              ? "  the totals page is rewritten in place"
              : "  the totals page goes into a new file there; the directory takes new files");
  }
  AddDisplayPathFindings(c, config, own);
  return error == 0 ? Succeeded() : LoggedFailure(kDisplayFile1NotCreated);
}

RunFailure CheckDisplayFile2(Checker& c, const Configuration& config, Room& room) {
  if (Equal(config.display_path1, config.display_path2)) {
    c.Add(
        "display file 2: the same path as display file 1, so the period page is appended to "
        "it");
    return Succeeded();
  }
  std::string_view path = config.display_path2.view();
  DosPathReport report = c.AddFile("display file 2", path, true);
  if (uint16_t error = DisplayCreateAnswer(c, config, path, report, room)) {
    return RunTimeError(error, path);
  }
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
RunFailure CheckErrorLog(Checker& c, const RunFailure& failure, FilesLeft& left, Room& room) {
  // The log's lock directory and its stamp, and a cluster more where the entry outgrows the
  // log's last one. A root with no free entry at all is asked below, by the creates themselves.
  CannotForesee(
      room,
      room.clusters < kLockDirectoryClusters + 1 ||
          (room.entries != 0 && room.entries < IsNew(kErrorLogLockName) + 1 + IsNew(kErrorLogName)),
      kShortLog);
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
  }
  // The lock is taken before the log is opened, and let go whether the entry is written or not.
  AddStandingLockLeft(left, kErrorLogLockName);
  if (status == 0) return failure;
  std::string_view why = log.error != 0     ? "the name is not found as one file"
                         : log.is_directory ? "it is a directory; remove it"
                         : found            ? "it is read-only; make it writable"
                                            : "the current directory takes no new files";
  c.Add(FillIn(
      "warning: the run would log {}, but it cannot write QUORVELN.ERR ({}), so it ends with "
      "run-time error {} instead and leaves no entry",
      {Quoted(failure.message()), why, Number(status)}));
  return RunTimeError(status, kErrorLogName);
}

// Follows the steps of a run, in order, as far as it would get; returns how the run ends there.
RunFailure WalkSteps(Checker& c, FilesLeft& left, Room& room) {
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
  DiskRoom disk;
  if (!Dos().disk_room(&disk).failed() && disk.cluster_size != 0) {
    room.clusters = static_cast<int32_t>(disk.free_clusters);
    room.cluster_size = static_cast<int32_t>(disk.cluster_size);
    if (disk.free_entries != kEntriesUntold) room.entries = static_cast<int32_t>(disk.free_entries);
  }
  // What the tally's replace gives back or takes by its end: QUORVELN.DAT's clusters and name
  // go, a leftover QUORVELN.TMP's name too (its clusters are not counted, to be safe), and the
  // new record takes one of each.
  int32_t clusters =
      room.clusters - 1 + ClustersOf(kTallyFileName, room) + ClustersOf(kTallyTempName, room);
  int32_t entries =
      room.entries - IsNew(kHostLockName) - IsNew(kTallyFileName) + 1 - IsNew(kTallyTempName);
  if (RunFailure lock = CheckLock(c, room, left); lock.failed()) return lock;
  uint16_t new_count = 0;
  std::string log_path;
  if (RunFailure tally = CheckTally(c, config, room, &new_count, &log_path); tally.failed()) {
    return tally;
  }
  AddTallyLeft(left);
  AddStandingLockLeft(left, kHostLockName);
  ColorSlots slots;
  if (RunFailure colors = CheckColors(c, &slots); colors.failed()) return colors;

  // The pages, under the lock directory and its stamp again: each display file gives back the
  // clusters it had and takes as many as its page needs, at most kLongestPageBytes' worth, and a
  // new one a name.
  bool two_files = WantsPeriodPage(config) &&
                   !SameFile(config.display_path1.view(), config.display_path2.view());
  int32_t pages = WantsPeriodPage(config) ? 2 : 1;
  clusters += ClustersOf(config.display_path1.view(), room) - kLockDirectoryClusters -
              pages * ((kLongestPageBytes + room.cluster_size - 1) / room.cluster_size);
  // A new display file takes a name, counted as one of the root's, to be safe.
  entries -= 1 + IsNew(config.display_path1.view());
  if (two_files) {
    clusters += ClustersOf(config.display_path2.view(), room);
    entries -= IsNew(config.display_path2.view());
  }
  CannotForesee(room, clusters < 0 || entries < 0, kShortPages);
  // The run draws each page's graph before it writes the page.
  if (RunFailure range = CheckGraphRange(TotalsGraph(stats)); range.failed()) return range;
  if (RunFailure page =
          CheckDisplayFile1(c, config, RunOwnFiles(config, stats_path, log_path), room);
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
    if (RunFailure page = CheckDisplayFile2(c, config, room); page.failed()) return page;
    AddLeft(left, config.display_path2.view());
  }
  // The resume record is saved last, where it can be; its failure changes nothing.
  DosPathReport resume = DescribePath(kScanResumeFileName);
  if (resume.finding == DosPathFinding::kFound ? !resume.is_directory && resume.writable
                                               : CreateAnswer(kScanResumeFileName) == 0) {
    AddLeft(left, kScanResumeFileName);
  }
  // DOS refuses to remove a directory that holds a file with 5, DOSBox and a kernel alike: the
  // run leaves the lock directory with a stamp that says it let go, and ends with that error.
  if (room.page_in_lock) {
    left.push_back({LockDirectory(kHostLockName, true), Fate::kMade});
    left.push_back({LockDirectory(kHostLockName, false), Fate::kMade});
    return RunTimeError(kDosAccessDenied, kHostLockName);
  }
  return Succeeded();
}

void WalkTheRun(Checker& c) {
  FilesLeft left;
  Room room;
  RunFailure failure = WalkSteps(c, left, room);
  RunFailure end =
      failure.kind == FailureKind::kLogged ? CheckErrorLog(c, failure, left, room) : failure;
  for (const FileLeft& file : left) {
    c.Add(FillIn("leaves: {}{}", {Quoted(file.name), kFateWords[static_cast<int>(file.fate)]}));
  }
  std::string verdict = end.kind == FailureKind::kLogged
                            ? Verdict(LoggedFailure(LoggedMessage(end.message())), false)
                            : Verdict(end, c.check.bulletins_wrong);
  c.check.cannot_foresee = !room.cannot.empty();
  if (c.check.cannot_foresee) {
    // "verdict: a run here would " is said again after the cause.
    verdict = FillIn("verdict: cannot foresee how a run here would end: {}{}{}",
                     {room.cannot, room.then,
                      room.then.empty() ? room.then : std::string_view(verdict).substr(9)});
  }
  c.Add(verdict);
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
  if (check.cannot_foresee) return kCannotForeseeExitCode;
  return check.run_succeeds && !check.bulletins_wrong ? 0 : 1;
}

}  // namespace quorveln
