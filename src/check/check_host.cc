#include "check/check_host.h"

#include <algorithm>
#include <string_view>

#include "check/foreseeing_calls.h"
#include "check/host_findings.h"
#include "check/run_seen.h"
#include "check/run_values.h"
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
#include "tally/new_user_tally.h"
#include "tally/scan_resume.h"

namespace quorveln {

namespace {

// What the run does with each file it reaches, for the report.
enum class Role : uint8_t {
  kConfig,
  kHostConfig,
  kHostStats,
  kLock,
  kTally,
  kTemp,
  kLog,
  kResume,
  kColors,
  kDisplay1,
  kDisplay2,
  kErrorLock,
  kErrorLog,
  kOther,
};

constexpr std::string_view kRoleLabels[] = {
    "configuration",     "host configuration", "host statistics", "lock file",   "tally",
    "tally's temporary", "activity log",       "resume record",   "colour file", "display file 1",
    "display file 2",    "error log's lock",   "error log",       "file",
};

EntryFacts FactsOf(std::string_view dos_name) {
  std::string name(dos_name);
  return NativeForesight().facts(name.c_str());
}

// What a name that is no plain file of its own is, in words: "a FIFO", "a link to "X", which
// leads nowhere"; empty for a plain file, or nothing, by this one name.
std::string WhatItIs(const EntryFacts& facts) {
  std::string link = facts.link_target.empty() ? "" : "a link to " + Quoted(facts.link_target);
  std::string what;
  switch (facts.kind) {
    case EntryKind::kDirectory:
      what = "a directory";
      break;
    case EntryKind::kFifo:
      what = "a FIFO";
      break;
    case EntryKind::kDevice:
      what = "a device";
      break;
    case EntryKind::kSocket:
      what = "a socket";
      break;
    case EntryKind::kDanglingLink:
      return link + ", which names no file yet";
    case EntryKind::kLinkLoop:
      return link + ", one of links that lead round in a loop";
    case EntryKind::kFile:
    case EntryKind::kNothing:
      break;
  }
  if (facts.mount_point) what += (what.empty() ? "" : " ") + std::string("mounted there");
  if (link.empty() || what.empty()) return link.empty() ? what : "";
  return link + ", " + what;
}

// Whether the run reaches `name` as the file of `role`.
bool HasRole(const RunSeen& seen, std::string_view name, Role role) {
  const RunValues& run = seen.run;
  const Configuration& config = run.config;
  switch (role) {
    case Role::kConfig:
      return name == kConfigFileName;
    case Role::kHostConfig:
      return run.config_read &&
             name == Concat({config.host_config_dir.view(), kHostConfigFileName});
    case Role::kHostStats:
      return run.host_config_read &&
             name == Concat({NodeInfoDir(run.host_config_record), kHostStatsFileName});
    case Role::kLock:
      return name == kHostLockName;
    case Role::kTally:
      return name == kTallyFileName;
    case Role::kTemp:
      return name == kTallyTempName;
    case Role::kLog:
      return run.config_read && name == seen.log_path;
    case Role::kResume:
      return name == kScanResumeFileName;
    case Role::kColors:
      return name == kColorFileName;
    case Role::kDisplay1:
      return run.config_read && name == config.display_path1.view();
    case Role::kDisplay2:
      return run.config_read && !Equal(config.display_path1, config.display_path2) &&
             name == config.display_path2.view();
    case Role::kErrorLock:
      return name == kErrorLogLockName;
    case Role::kErrorLog:
      return name == kErrorLogName;
    case Role::kOther:
      break;
  }
  return true;
}

// A leftover QUORVELN.TMP that is a link: the run's create writes through it, and its rename
// moves the link itself onto QUORVELN.DAT.
void AddTempLinkWarning(Checker& c) {
  EntryFacts temp = FactsOf(kTallyTempName);
  std::string what =
      temp.kind == EntryKind::kFile ? "a link to " + Quoted(temp.link_target) : WhatItIs(temp);
  c.Add("warning: QUORVELN.TMP is " + what +
        ": the run writes its new record through it and its rename moves the link onto "
        "QUORVELN.DAT, so the count is kept in " +
        Quoted(temp.link_target) +
        " until the next run replaces it; remove the link, which holds no count the run needs");
}

void AddTallyFindings(Checker& c, const RunSeen& seen, const DosPathReport& dat) {
  // Without QUORVELN.DAT the run first puts the temporary in place, link and all, and then
  // replaces that as always.
  if (dat.finding == DosPathFinding::kFound) {
    if (FactsOf(kTallyTempName).link_target.empty()) {
      AddLeftoverTempNote(c);
    } else {
      AddTempLinkWarning(c);
    }
  }
  if (dat.is_other) {
    // Not a short record: nothing to delete that holds a count.
    c.Add("warning: QUORVELN.DAT is " + WhatItIs(FactsOf(kTallyFileName)) +
          ", not a file: the run refuses it rather than wait on it; remove it, and the month's "
          "count starts again at 0");
    return;
  }
  AddShortTallyWarning(c, dat);
  if (!seen.stored_read) return;
  AddStoredTallyFindings(c, seen.stored, GetDate().month);
}

void AddLogFindings(Checker& c, const RunSeen& seen, const DosPathReport& log) {
  std::string node = CheckNode(c);
  AddOtherNodesFinding(c, seen.run.config);
  AddNodeSpaceWarning(c, node, seen.log_path, log);
  AddCountAgainNote(c, seen.log_path);
  if (!seen.run.tally_counted) return;
  uint16_t month = GetDate().month;
  uint16_t before =
      seen.stored_read && seen.stored.found && seen.stored.month == month ? seen.stored.count : 0;
  AddScanFindings(c, before, seen.run.new_user_count, month);
}

// A logged failure goes into QUORVELN.ERR. If the run cannot open, create or write the log, it
// ends with the run-time error on QUORVELN.ERR instead of writing the entry.
// Why the disk that would hold `dos_name` has no room left for it once the run has written its
// other files (no cluster or no name left), or empty where it has.
std::string DiskFullFor(const ForeseeingCalls& foreseeing, std::string_view dos_name) {
  std::string name(dos_name);
  VolumeRoom volume = NativeForesight().room(name.c_str());
  for (const VolumeRoom& used : foreseeing.volumes) {
    if (used.volume == volume.volume) volume.room = used.room;
  }
  const DiskRoom& room = volume.room;
  if (room.cluster_size == 0) return std::string();
  if (room.free_entries == 0) return "the disk has no free inode left for a new name";
  if (room.free_clusters == 0) return "the disk is full: the run's other files take its last room";
  return std::string();
}

// Why the run cannot open or create `dos_name`, which `report` describes, for writing: what the
// file is and the fix that works.
std::string WhyNotWritten(const ForeseeingCalls& foreseeing, std::string_view dos_name,
                          const DosPathReport& report) {
  // A write cut by the file-size limit leaves the file as far as the limit.
  const ForeseenFile* file = FileReachedBy(foreseeing, dos_name);
  if (file != nullptr && foreseeing.size_limit != UINT64_MAX &&
      SizeAtEnd(*file) >= foreseeing.size_limit) {
    return "the file-size limit (ulimit -f) of " +
           Number(static_cast<int64_t>(foreseeing.size_limit)) +
           " bytes the run runs under stops its writes there; raise the limit";
  }
  EntryFacts facts = FactsOf(dos_name);
  std::string full = DiskFullFor(foreseeing, dos_name);
  std::string what = WhatItIs(facts);
  switch (facts.kind) {
    case EntryKind::kDirectory:
    case EntryKind::kFifo:
    case EntryKind::kDevice:
    case EntryKind::kSocket:
      return "it is " + what + ", which the run refuses rather than wait on or write into; " +
             "remove it";
    case EntryKind::kDanglingLink:
      return "it is a link to " + Quoted(facts.link_target) +
             ", whose directory does not exist; make that directory, or remove the link";
    case EntryKind::kLinkLoop:
      return "it is " + what + "; remove the link";
    case EntryKind::kFile:
      if (facts.fixed) {
        return "it is marked append-only or immutable (chattr +a, +i), which refuses root too; "
               "clear that with chattr -a -i";
      }
      if (!report.writable) return "it is read-only; make it writable";
      if (!full.empty()) return full;
      return "the system refuses the run's open of it";
    case EntryKind::kNothing:
      break;
  }
  if (report.error != 0) return "the name is not found as one file";
  if (!full.empty()) return full;
  return "the directory takes no new files from this user; give it write permission";
}

// What the run does with a display file, and why it cannot write one, where the disk tells.
void AddDisplayFindings(Checker& c, const ForeseeingCalls& foreseeing,
                        const ForeseeingCalls::Reach& reach, const DosPathReport& file,
                        std::string_view page) {
  if (reach.error != 0) {
    // A missing directory on the way is told by the file's own line.
    if (file.error == 0 && file.finding != DosPathFinding::kNoDirectory) {
      c.Add("  the run cannot write it: " + WhyNotWritten(foreseeing, reach.dos_name, file));
    }
    return;
  }
  c.Add(file.finding == DosPathFinding::kFound
            ? "  the " + std::string(page) + " page is rewritten in place"
            : "  the " + std::string(page) +
                  " page goes into a new file there; the directory takes new files");
}

void AddErrorLogFindings(Checker& c, const RunSeen& seen, const DosPathReport& log) {
  if (seen.failure.kind != FailureKind::kLogged) return;
  bool found = log.finding == DosPathFinding::kFound;
  // EndWithLogEntry gives the logged failure back when the entry was written.
  if (seen.end.kind == FailureKind::kLogged) {
    c.Add(found ? "  the entry is added at its end"
                : "  it is made for the entry; the directory takes new files");
    return;
  }
  // Where part of the entry fits, the run leaves that part.
  const ForeseenFile* written = FileReachedBy(seen.foreseeing, kErrorLogName);
  bool cut = written != nullptr && ExistsAtEnd(*written) && written->fate != FileFate::kUnchanged &&
             SizeAtEnd(*written) > written->disk_size;
  c.Add("warning: the run would log " + Quoted(seen.failure.message()) +
        ", but it cannot write QUORVELN.ERR (" +
        WhyNotWritten(seen.foreseeing, kErrorLogName, log) + "), so it ends with run-time error " +
        Number(seen.end.status) +
        (cut ? " instead, the entry cut short" : " instead and leaves no entry"));
}

// The run's own files, by the paths this run formed.
std::vector<OwnFile> OwnFilesOf(const RunSeen& seen) {
  const RunValues& run = seen.run;
  std::string host_stats = run.host_config_read
                               ? Concat({NodeInfoDir(run.host_config_record), kHostStatsFileName})
                               : std::string();
  return RunOwnFiles(run.config, host_stats, seen.log_path);
}

// Whether the run's write through `display` reaches the run's own file `own`: by what the run
// leaves at each name, where it changed one (its replace moves the new tally onto the name of
// the old, which a second name keeps), otherwise by the disk.
bool ReachesAtTheEnd(const ForeseeingCalls& foreseeing, std::string_view display,
                     std::string_view own) {
  const ForeseenFile* page = FileReachedBy(foreseeing, display);
  const ForeseenFile* file = FileReachedBy(foreseeing, own);
  if (page != nullptr || file != nullptr) return page == file;
  return SameFile(display, own);
}

// The run's own files a display file reaches as the disk holds them now, less those the run's
// replace parts from it; a display file the replace makes one of them is told here.
std::vector<OwnFile> OwnFilesTheDisplayFilesReach(Checker& c, const RunSeen& seen) {
  const Configuration& config = seen.run.config;
  std::vector<OwnFile> reached;
  for (const OwnFile& own : OwnFilesOf(seen)) {
    bool parted = false;
    for (int number : {1, 2}) {
      if (own.path.empty() || (number == 2 && !WantsPeriodPage(config))) continue;
      std::string_view display =
          number == 1 ? config.display_path1.view() : config.display_path2.view();
      bool now = SameFile(display, own.path);
      bool then = ReachesAtTheEnd(seen.foreseeing, display, own.path);
      parted = parted || (now && !then);
      if (now || !then) continue;
      c.AddBulletinFault("warning: display file " + Number(number) + ", " + Quoted(display) +
                         ", is a second name for the file the run puts in place as its " +
                         std::string(own.label) + " " + Quoted(own.path) +
                         " before it writes the page: the run writes its page over " +
                         std::string(own.destroyed) + "; give the display file a name of its own");
    }
    if (!parted) reached.push_back(own);
  }
  return reached;
}

void AddRoleFindings(Checker& c, const RunSeen& seen, Role role,
                     const ForeseeingCalls::Reach& reach, const DosPathReport& file) {
  const RunValues& run = seen.run;
  switch (role) {
    case Role::kConfig:
      if (run.config_read) AddConfigLines(c, run.config, *run.config_lines);
      break;
    case Role::kHostConfig:
      if (run.host_config_read) {
        AddHostConfigFindings(c, reach.dos_name, file, run.host_config_record);
      }
      break;
    case Role::kHostStats:
      if (run.host_stats_read) {
        AddHostStatsFindings(c, reach.dos_name, file, DecodeHostStats(run.host_stats_record));
      }
      break;
    case Role::kLock:
      AddStandingLockWarnings(c);
      break;
    case Role::kTally:
      AddTallyFindings(c, seen, file);
      break;
    case Role::kLog:
      AddLogFindings(c, seen, file);
      break;
    case Role::kColors:
      AddUnreadableColorFinding(c, reach.error);
      if (run.colors_read) AddColorFindings(c, file, run.color_slots);
      break;
    case Role::kDisplay1:
      AddDisplayFindings(c, seen.foreseeing, reach, file, "totals");
      AddDisplayPathFindings(c, seen.run.config, OwnFilesTheDisplayFilesReach(c, seen));
      break;
    case Role::kDisplay2:
      AddDisplayFindings(c, seen.foreseeing, reach, file, "period");
      break;
    case Role::kErrorLog:
      AddErrorLogFindings(c, seen, file);
      break;
    default:
      break;
  }
}

// Adds the file's line; a file the disk does not hold yet and the run makes is told as what the
// run does, not as missing.
DosPathReport AddReachedFile(Checker& c, const ForeseeingCalls& foreseeing, std::string_view label,
                             std::string_view dos_name) {
  const ForeseenFile* file = FileReachedBy(foreseeing, dos_name);
  bool made = file != nullptr && !OnDiskNow(*file);
  DosPathReport report = c.AddFile(label, dos_name, made);
  // A line that tells a size alone would hide what the entry is.
  std::string what = report.finding == DosPathFinding::kFound ? WhatItIs(FactsOf(dos_name)) : "";
  if (!what.empty()) c.check.lines.back() += " (" + what + ")";
  return report;
}

// An input the run's open refuses for what it is, which the run logs as a missing file.
void AddRefusedInputFinding(Checker& c, Role role, const ForeseeingCalls::Reach& reach,
                            const DosPathReport& file) {
  bool input = role == Role::kConfig || role == Role::kHostConfig || role == Role::kHostStats ||
               role == Role::kLog;
  if (!input || reach.error == 0 || file.finding != DosPathFinding::kFound ||
      !(file.is_other || file.is_directory)) {
    return;
  }
  c.Add("  the run refuses " + WhatItIs(FactsOf(reach.dos_name)) +
        " rather than wait on it or read from it, and logs it as missing; put the file itself "
        "there");
}

// Every file the run reached, in the order it first reached it in each role, with what the run
// read from it.
void AddReachedFiles(Checker& c, const RunSeen& seen) {
  bool shown[std::size(kRoleLabels)] = {};
  std::vector<std::string> shown_names;
  for (const ForeseeingCalls::Reach& reach : seen.foreseeing.reached) {
    size_t role = 0;
    while (role < std::size(kRoleLabels) &&
           (shown[role] || !HasRole(seen, reach.dos_name, static_cast<Role>(role)))) {
      ++role;
    }
    bool named =
        std::find(shown_names.begin(), shown_names.end(), reach.dos_name) != shown_names.end();
    if (role >= static_cast<size_t>(Role::kOther) && named) continue;
    if (!named) shown_names.push_back(reach.dos_name);
    if (role != static_cast<size_t>(Role::kOther)) shown[role] = true;
    DosPathReport file = AddReachedFile(c, seen.foreseeing, kRoleLabels[role], reach.dos_name);
    AddRefusedInputFinding(c, static_cast<Role>(role), reach, file);
    AddRoleFindings(c, seen, static_cast<Role>(role), reach, file);
  }
}

// The period page's lines that name no file of their own.
void AddPeriodPageNotes(Checker& c, const RunSeen& seen) {
  const RunValues& run = seen.run;
  if (!run.colors_read) return;
  if (!WantsPeriodPage(run.config)) {
    c.Add("display file 2: not written, the period page being off");
  } else if (Equal(run.config.display_path1, run.config.display_path2)) {
    c.Add(
        "display file 2: the same path as display file 1, so the period page is appended to "
        "it");
  }
}

// What the run leaves of `file`, as one line ending a "leaves: NAME" line.
std::string Left(const ForeseeingCalls& foreseeing, const ForeseenFile& file) {
  std::string size = Number(static_cast<int64_t>(SizeAtEnd(file))) + " bytes";
  switch (file.fate) {
    case FileFate::kMade:
      return " made by the run, " + size;
    case FileFate::kRemoved:
      return " removed";
    case FileFate::kRewritten: {
      bool same = BytesUnchanged(foreseeing, file);
      return " rewritten, " + size + " (" +
             (same ? "its bytes unchanged"
                   : "was " + Number(static_cast<int64_t>(file.disk_size)) +
                         " bytes; its bytes change") +
             ")";
    }
    default:
      return std::string();
  }
}

// What the run would leave: each file it creates, rewrites, appends to or removes, and the same
// under every other name the run reached it by (a hard link, a path spelled another way).
void AddFilesLeft(Checker& c, const RunSeen& seen) {
  const ForeseeingCalls& foreseeing = seen.foreseeing;
  std::vector<std::string> names;
  for (const ForeseeingCalls::Reach& reach : foreseeing.reached) names.push_back(reach.dos_name);
  for (const OwnFile& own : OwnFilesOf(seen)) names.push_back(own.path);
  // A display file the run did not reach may be a second name of a file it wrote.
  names.push_back(std::string(seen.run.config.display_path1.view()));
  names.push_back(std::string(seen.run.config.display_path2.view()));
  for (const ForeseenFile& file : foreseeing.files) {
    std::string left = Left(foreseeing, file);
    if (left.empty()) continue;
    c.Add("leaves: " + Quoted(file.dos_name) + left);
    std::vector<std::string> others;
    for (const std::string& name : names) {
      if (name.empty() || name == file.dos_name ||
          std::find(others.begin(), others.end(), name) != others.end() ||
          FileReachedBy(foreseeing, name) != &file) {
        continue;
      }
      others.push_back(name);
      c.Add("leaves: " + Quoted(name) + left + ", the same file as " + Quoted(file.dos_name));
    }
  }
  // A lock's directory whose stamp the directory's rules keep (an append-only directory).
  for (const ForeseeingCalls::MadeDirectory& made : foreseeing.directories) {
    c.Add("leaves: " + Quoted(made.name + "\\STAMP") + " made by the run, " +
          std::to_string(made.stamp_size) + " bytes");
    c.Add("leaves: " + Quoted(made.name) + " made by the run, a lock's directory that stays");
  }
}

// Why a run-time error on one of the run's own files comes, where the disk tells.
void AddOwnFileCause(Checker& c, const ForeseeingCalls& foreseeing, const RunFailure& end) {
  if (end.kind != FailureKind::kRunTimeError) return;
  std::string_view file = end.file();
  if (file != kTallyTempName && file != kHostLockName) return;
  DosPathReport report = DescribePath(file);
  if (report.finding == DosPathFinding::kFound && file == kTallyTempName &&
      (report.is_directory || report.is_other || !report.writable)) {
    // A leftover temporary may hold the only stored count: only a directory, a FIFO or a
    // device is to remove.
    EntryFacts facts = FactsOf(file);
    bool no_file = report.is_directory || report.is_other;
    std::string what = no_file       ? WhatItIs(facts)
                       : facts.fixed ? "marked append-only or immutable (chattr +a, +i)"
                                     : "a read-only file";
    std::string fix = no_file       ? "remove it"
                      : facts.fixed ? "clear that with chattr -a -i"
                                    : "make it writable, as it may hold the only stored "
                                      "count, which removing it would lose";
    c.Add("warning: QUORVELN.TMP is " + what +
          ", which the run cannot write its new record over; " + fix);
  } else if (report.finding == DosPathFinding::kFound && file == kHostLockName &&
             (report.is_directory || report.is_other)) {
    c.Add("warning: QUORVELN.LCK is " + WhatItIs(FactsOf(file)) +
          ", which the run cannot open to take its lock; remove it, and the run makes it again");
  } else if (end.status == kDosDiskWrite) {
    // The file was made; what it was given to hold did not fit.
    if (foreseeing.size_limit != UINT64_MAX) {
      c.Add("warning: " + std::string(file) +
            " is cut short by the file-size limit (ulimit -f) of " +
            Number(static_cast<int64_t>(foreseeing.size_limit)) + " bytes the run runs under");
    } else if (std::string full = DiskFullFor(foreseeing, file); !full.empty()) {
      c.Add("warning: " + std::string(file) + " is cut short: " + full);
    }
  } else if (report.finding == DosPathFinding::kNotFound) {
    c.Add("warning: " + std::string(file) +
          " cannot be made: " + WhyNotWritten(foreseeing, file, report));
  }
}

// The entry as the run writes it: the message line of the last entry in the foreseen log, cut
// where the run cuts it.
std::string WrittenEntry(const ForeseeingCalls& foreseeing, std::string_view message) {
  constexpr std::string_view kMessageStart = "\r\n     * ";
  const ForeseenFile* log = FileReachedBy(foreseeing, kErrorLogName);
  size_t at = log == nullptr ? std::string::npos : log->bytes.rfind(kMessageStart);
  if (at == std::string::npos) return std::string(message);
  at += kMessageStart.size();
  return log->bytes.substr(at, log->bytes.find("\r\n", at) - at);
}

// Where another process holds a lock the run takes, the run waits until it is let go, or gives
// up after kLongestLockWaitSeconds (a hung node); no question tells which, so the verdict says so
// and tells what the run does once it has the lock.
std::string CannotForeseeVerdict(const ForeseeingCalls& foreseeing, std::string verdict) {
  constexpr std::string_view kStart = "verdict: a run here would ";
  if (verdict.rfind(kStart, 0) == 0) verdict.erase(0, kStart.size());
  const ForeseeingCalls::LockWait& wait = foreseeing.lock_waits.front();
  std::string holder = wait.holder == kHolderUntold
                           ? "another process"
                           : "another process (process " + Number(wait.holder) + ")";
  return "verdict: cannot foresee when a run here would go on: " + holder + " holds the lock on " +
         Quoted(wait.dos_name) +
         " now (another node's run, or a hung one), and a run waits until it is let go, or "
         "four minutes and then ends with run-time error 33; once it has the lock, a run here "
         "would " +
         verdict;
}

void AddVerdict(Checker& c, const RunSeen& seen) {
  const RunFailure& end = seen.end;
  std::string verdict =
      end.kind == FailureKind::kLogged
          ? Verdict(LoggedFailure(WrittenEntry(seen.foreseeing, end.message())), false)
          : Verdict(end, c.check.bulletins_wrong);
  c.check.cannot_foresee = !seen.foreseeing.lock_waits.empty();
  c.Add(c.check.cannot_foresee ? CannotForeseeVerdict(seen.foreseeing, verdict) : verdict);
  c.check.run_succeeds = !end.failed();
}

}  // namespace

HostCheck ReportRun(const RunSeen& seen) {
  Checker c;
  c.Add("quorveln --check in " + CurrentDirectory());
  AddReachedFiles(c, seen);
  AddPeriodPageNotes(c, seen);
  AddFilesLeft(c, seen);
  AddOwnFileCause(c, seen.foreseeing, seen.end);
  AddVerdict(c, seen);
  return c.check;
}

int CheckExitCode(const HostCheck& check) {
  if (check.cannot_foresee) return kCannotForeseeExitCode;
  return check.run_succeeds && !check.bulletins_wrong ? 0 : 1;
}

}  // namespace quorveln
