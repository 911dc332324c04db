/*
 * Predicts the outcome of a run by walking through its steps in order and collecting report lines
 * in a Checker. Each step describes the files it concerns, calls the same kind of reader a run
 * needs, and returns a RunFailure. WalkTheRun hands that to GoesOn, which adds the verdict and
 * ends the walk at the first failure. Later steps rely on earlier ones: the configuration gives
 * the paths, the host records give the figures, and the tally gives the new-user count that the
 * period range check needs. ShowHostCheck prints the lines once the walk is over.
 */
#include "run/check_host.h"

#include <algorithm>
#include <string_view>

#include "common/decimal_text.h"
#include "common/short_string.h"
#include "dosfile/lock_file.h"
#include "errors/run_failure.h"
#include "graph/compute_column.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/new_user_tally.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/environment.h"
#include "platform/standard_output.h"
#include "run/read_config_file.h"

namespace {

constexpr int kConfigLines = 6;
constexpr std::string_view kLineMeanings[kConfigLines] = {
    "board name",     "period name",    "host configuration directory", "activity-log directory",
    "display file 1", "display file 2",
};
constexpr size_t kLineCapacities[kConfigLines] = {50, 15, 67, 67, 80, 80};
constexpr int kHostConfigDirLine = 2;
constexpr int kActivityDirLine = 3;

std::string Number(int64_t value) { return std::to_string(value); }

// A value between quotes, with the control characters a sysop could not see named: <LF> for a
// line feed, <CR>, and <xx> in hexadecimal for the others.
std::string Quoted(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    // The cast matters where char is signed: a code page 437 byte from 0x80 up would be negative
    // there and would count as a control character in the test against 0x20.
    uint8_t byte = static_cast<uint8_t>(c);
    if (byte == '\n') {
      quoted += "<LF>";
    } else if (byte == '\r') {
      quoted += "<CR>";
    } else if (byte < 0x20 || byte == 0x7F) {
      // The two halves of the byte pick the digits: 0x1A gives 1 and A, shown as <1A>.
      quoted += {'<', kHex[byte >> 4], kHex[byte & 0x0F], '>'};
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string NewUsers(uint16_t count) {
  return Number(count) + (count == 1 ? " new user" : " new users");
}

// A directory is a plain prefix: the file name follows it directly.
bool EndsAsDirectory(std::string_view dir) {
  // With an empty prefix the file name stands alone, so no separator is needed.
  if (dir.empty()) return true;
  char last = dir.back();
  return last == '\\' || last == '/' || last == ':';
}

// Gives the words that follow the quoted path in AddFile's line, so each result must read on from
// it. A missing name breaks out of the switch to the last return.
std::string DescribeFound(const DosPathReport& report) {
  switch (report.finding) {
    case DosPathFinding::kFound:
      if (report.is_directory) return "is the directory " + report.native + ", not a file";
      return "is " + report.native + ", " + Number(static_cast<int64_t>(report.size)) + " bytes";
    case DosPathFinding::kNotFound:
      return "not found (it would be " + report.native + ")";
    case DosPathFinding::kNoDirectory:
      return "not found: a directory on the way to " + report.native + " does not exist";
    case DosPathFinding::kAmbiguous:
      return "ambiguous: several names match " + report.name +
             " in letter case alone and none exactly, so none is taken";
    case DosPathFinding::kUnmappedDrive:
      return "unmapped drive: " + report.name + " is not set";
    case DosPathFinding::kNoName:
      break;
  }
  return "names no file: the path is empty or a name in it is spaces alone";
}

// The verdict line for how the run would end.
std::string Verdict(const RunFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kNone:
      break;
    case FailureKind::kLogged:
      return "verdict: a run here would stop with this error-log entry (exit code 0): " +
             std::string(failure.message());
    case FailureKind::kRunTimeError:
      return "verdict: a run here would stop with run-time error " + Number(failure.status) + ": " +
             std::string(DescribeDosError(failure.status)) + " (" + std::string(failure.file()) +
             ") (exit code " + Number(failure.status) + ")";
  }
  return "verdict: a run here would succeed (exit code 0)";
}

// Gathers the report for one walk. The lines keep the order in which they were added, and
// run_succeeds is set in Finish alone, so every way out of the walk has to pass through Finish
// once.
struct Checker {
  HostCheck check;

  void Add(std::string line) { check.lines.push_back(std::move(line)); }

  // "label: "PATH" is /where/it/is, N bytes", and the report for what follows.
  DosPathReport AddFile(std::string_view label, std::string_view dos_path) {
    // The copy supplies the terminating null that DescribeDosPath needs; a string_view does not
    // promise one.
    std::string path(dos_path);
    DosPathReport report = DescribeDosPath(path.c_str());
    Add(std::string(label) + ": " + Quoted(dos_path) + " " + DescribeFound(report));
    return report;
  }

  // Ends the check with the verdict; true when the run goes on past this step.
  bool GoesOn(const RunFailure& failure) {
    if (!failure.failed()) return true;
    Finish(failure);
    return false;
  }

  void Finish(const RunFailure& failure) {
    Add(Verdict(failure));
    check.run_succeeds = !failure.failed();
  }
};

// A line that holds line feeds was written with Linux line ends: it took in what should have
// been the lines after it, which are shown as CR LF line ends would make them.
void AddLineFeedWarnings(Checker& c, const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    const std::string& text = lines.text[i];
    if (text.find('\n') == std::string::npos) continue;
    c.Add("warning: line " + Number(i + 1) +
          " holds line feeds without carriage returns: DOS ends a line only at CR LF, so what "
          "follows was not read as lines of their own (an editor's Linux line ends?)");
    size_t at = 0;
    for (int n = i + 1; n <= kConfigLines && at <= text.size(); ++n) {
      size_t end = std::min(text.find('\n', at), text.size());
      std::string_view piece(text.data() + at, end - at);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      c.Add("  with CR LF line ends, line " + Number(n) + " would be " + Quoted(piece));
      at = end + 1;
    }
  }
}

// The length is taken from the raw text in lines, because the values are held to their capacities
// and could not show an excess. Trailing spaces are looked for in the values, since only what was
// kept matters. A period name line of 16 characters is told as 16 with only the first 15 read; if
// the 15th is a space, it gets both warnings.
void AddLengthAndSpaceWarnings(Checker& c, const std::string_view* values,
                               const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    std::string line = "warning: line " + Number(i + 1) + " (" + std::string(kLineMeanings[i]);
    size_t length = lines.text[i].size();
    if (length > kLineCapacities[i]) {
      // From kConfigLineKept on, the length is only a lower bound, so it is told as "at least".
      std::string told = length >= static_cast<size_t>(kConfigLineKept)
                             ? "at least " + Number(kConfigLineKept)
                             : Number(static_cast<int64_t>(length));
      c.Add(line + ") has " + told + " characters; only its first " +
            Number(static_cast<int64_t>(kLineCapacities[i])) + " are read");
    }
    if (!values[i].empty() && values[i].back() == ' ') {
      c.Add(line + ") ends in spaces, which belong to the value");
    }
  }
}

// Shows the joined name so that the missing separator can be seen: an activity directory of
// C:\LOGS gives C:\LOGSACTIVITY.nnn. The node is worked out later, in CheckTally, which is why nnn
// stands in its place here.
void AddDirectoryWarnings(Checker& c, const std::string_view* values) {
  if (!EndsAsDirectory(values[kHostConfigDirLine])) {
    c.Add(
        "warning: line 3 (host configuration directory) does not end in \\, so MAKEWILD.DAT is "
        "looked for as " +
        Quoted(Concat({values[kHostConfigDirLine], kHostConfigFileName})));
  }
  if (!EndsAsDirectory(values[kActivityDirLine])) {
    c.Add(
        "warning: line 4 (activity-log directory) does not end in \\, so the log is looked "
        "for as " +
        Quoted(Concat({values[kActivityDirLine], "ACTIVITY.nnn"})));
  }
}

// The six values as read, each with its meaning, and what looks wrong in them.
void AddConfigLines(Checker& c, const Configuration& config, const ConfigFileLines& lines) {
  const std::string_view values[kConfigLines] = {
      config.bbs_name.view(),     config.period_name.view(),   config.host_config_dir.view(),
      config.activity_dir.view(), config.display_path1.view(), config.display_path2.view(),
  };
  for (int i = 0; i < kConfigLines; ++i) {
    c.Add("line " + Number(i + 1) + ", " + std::string(kLineMeanings[i]) + ": " +
          Quoted(values[i]));
  }
  AddLineFeedWarnings(c, lines);
  AddLengthAndSpaceWarnings(c, values, lines);
  AddDirectoryWarnings(c, values);
  // The comparison ignores letter case. WalkTheRun makes the same test to decide whether to check
  // the period page, so the two must stay alike or the warning will contradict the walk.
  if (UpperCased(config.period_name.view()) == "NONE") {
    c.Add(
        "warning: the period name is NONE: the period page is off and display file 2 is not "
        "written");
  }
}

// The node's number as a run takes it from WCNODEID.
std::string CheckNode(Checker& c) {
  // The environment value is kept in full beside the three-character node, so that the report can
  // quote what was set and say when the rest of it is ignored. The returned text becomes the
  // extension of the activity log's name.
  std::string value = GetEnvironment("WCNODEID");
  ShortString<3> node = MakeShortString<3>(value);
  PadNodeNumber(node);
  if (value.empty()) {
    c.Add("node: WCNODEID is not set, so node 001 is assumed");
  } else if (value.size() > 3) {
    c.Add("node: WCNODEID is " + Quoted(value) + "; only its first three characters count: node " +
          std::string(node.view()));
  } else {
    c.Add("node: WCNODEID is " + Quoted(value) + ": node " + std::string(node.view()));
  }
  return std::string(node.view());
}

// The lock a run takes on the tally: QUORVELN.LCK is made the first time.
RunFailure CheckLock(Checker& c) {
  DosPathReport lock = c.AddFile("lock file", kHostLockName);
  // Only a missing lock file in a directory without write access stops the walk here; any other
  // finding lets it go on.
  if (lock.finding == DosPathFinding::kNotFound && !lock.writable) {
    c.Add("warning: the current directory takes no new files");
    return RunTimeError(kDosAccessDenied, kHostLockName);
  }
  return Succeeded();
}

// Works out the count a run would store, without storing it. If 7 new users are stored for this
// month and the log's last call changes the count to 8, the report says 8; if the stored month is
// another one, the count starts from 0 before the log is read. The caller may use new_count only
// after success, as the early returns leave it untouched.
RunFailure CheckTally(Checker& c, const Configuration& config, uint16_t* new_count) {
  uint16_t month = GetDate().month;
  DosPathReport dat = c.AddFile("tally", kTallyFileName);
  // The temporary is described only when the tally itself is not found, the case in which its
  // contents could matter.
  if (dat.finding != DosPathFinding::kFound) c.AddFile("tally's temporary", kTallyTempName);
  StoredTally stored;
  if (RunFailure read = ReadStoredTally(&stored); read.failed()) return read;
  // The run could not put its count in place over such a file either.
  if (stored.temp_open_error != 0) return RunTimeError(stored.temp_open_error, kTallyTempName);
  uint16_t count = 0;
  if (!stored.found) {
    c.Add("  no count stored: the month starts at 0");
  } else {
    c.Add("  stored: " + NewUsers(stored.count) + " in month " + Number(stored.month) +
          (stored.in_temp ? ", in QUORVELN.TMP, which an interrupted run left; the run puts it "
                            "in place first"
                          : ""));
    if (stored.month == month) {
      count = stored.count;
    } else {
      c.Add("  month " + Number(stored.month) + " is not this month, " + Number(month) +
            ": the count starts again at 0");
    }
  }
  std::string node = CheckNode(c);
  c.AddFile("activity log", Concat({config.activity_dir.view(), "ACTIVITY.", node}));
  // The scan works on a copy, so that comparing it with count afterwards tells whether the last
  // call was a new user's.
  uint16_t scanned = count;
  if (RunFailure scan = ScanActivityLog(scanned, config.activity_dir.view()); scan.failed()) {
    return scan;
  }
  c.Add(scanned != count ? "  the last call in it was a new user's"
                         : "  the last call in it was not a new user's");
  c.Add("tally: this run would make it " + NewUsers(scanned) + " in month " + Number(month));
  *new_count = scanned;
  // The new record goes into QUORVELN.TMP, made anew in the current directory.
  if (!DescribeDosPath(std::string(kTallyTempName).c_str()).writable) {
    c.Add("warning: the current directory takes no new files");
    return RunTimeError(kDosAccessDenied, kTallyTempName);
  }
  return Succeeded();
}

RunFailure CheckColors(Checker& c, ColorSlots* slots) {
  DosPathReport file = c.AddFile("colour file", kColorFileName);
  *slots = DefaultColorSlots();
  // The slots already hold the defaults, and these are what the line below reports when there is
  // no colour file.
  if (RunFailure read = ReadColorFile(*slots); read.failed()) return read;
  const ColorSlots& s = *slots;
  c.Add(std::string("  colours") +
        (file.finding == DosPathFinding::kFound ? "" : " (the defaults)") + ": background " +
        s.back_color + ", frame " + s.frame_color + ", title " + s.title_color + ", headings " +
        s.heading_color + ", scale " + s.scale_color + ", bar " + s.bar_color + ", bar text " +
        s.bar_text_color);
  return Succeeded();
}

// An empty message means the value is in range. The first value out of range decides the failure,
// so the order of the list decides which message is reported when several are out of range.
RunFailure CheckRange(uint8_t graph_type, std::initializer_list<int32_t> values) {
  for (int32_t value : values) {
    std::string_view message = ColumnRangeFailure(graph_type, value);
    if (!message.empty()) return LoggedFailure(message);
  }
  return Succeeded();
}

// Whether a create of `path` would get its file; when it would not for want of write access,
// says so.
bool Creatable(Checker& c, const DosPathReport& report) {
  // These cases add no line of their own; for a missing directory, or a directory found in the
  // file's place, AddFile's line has already told the reason.
  if (report.error != 0 || report.finding == DosPathFinding::kNoDirectory) return false;
  if (report.is_directory) return false;
  if (!report.writable) {
    c.Add(report.finding == DosPathFinding::kFound ? "  it may not be written"
                                                   : "  its directory takes no new files");
  }
  return report.writable;
}

RunFailure CheckDisplayFile1(Checker& c, const Configuration& config) {
  DosPathReport report = c.AddFile("display file 1", config.display_path1.view());
  if (!Creatable(c, report)) {
    // Whatever the cause, display file 1 gives this one logged message, so the run would end with
    // exit code 0. Display file 2 gives a run-time error instead, with a status that depends on
    // the cause.
    return LoggedFailure("Can't create display file specified in configuration file.");
  }
  c.Add(report.finding == DosPathFinding::kFound
            ? "  the totals page is rewritten in place"
            : "  the totals page goes into a new file there; the directory takes new files");
  return Succeeded();
}

RunFailure CheckDisplayFile2(Checker& c, const Configuration& config) {
  // With equal paths there is nothing more to test, because the walk gets here only after display
  // file 1 was found to be creatable.
  if (Equal(config.display_path1, config.display_path2)) {
    c.Add(
        "display file 2: the same path as display file 1, so the period page is appended to "
        "it");
    return Succeeded();
  }
  DosPathReport report = c.AddFile("display file 2", config.display_path2.view());
  if (!Creatable(c, report)) {
    // The report's own error comes first, then a missing directory; what remains, such as a
    // directory in the file's place or no write access, is access denied.
    uint16_t status = report.error != 0                                ? report.error
                      : report.finding == DosPathFinding::kNoDirectory ? kDosPathNotFound
                                                                       : kDosAccessDenied;
    return RunTimeError(status, config.display_path2.view());
  }
  c.Add(report.finding == DosPathFinding::kFound
            ? "  the period page is rewritten in place"
            : "  the period page goes into a new file there; the directory takes new files");
  return Succeeded();
}

// The host's two records, read as a run reads them, and the figures a run would draw.
RunFailure CheckHostRecords(Checker& c, const Configuration& config, HostStatistics* stats) {
  HostConfigRecord host_config;
  c.AddFile("host configuration", Concat({config.host_config_dir.view(), kHostConfigFileName}));
  if (RunFailure read = ReadHostConfig(config.host_config_dir.view(), host_config); read.failed()) {
    return read;
  }
  // The second record's directory comes out of the first record, so the host configuration must
  // have been read before the statistics can be looked for. stats is filled only when both reads
  // succeed.
  std::string node_info_dir = NodeInfoDir(host_config);
  c.Add("  it keeps NODEINFO.DAT in " + Quoted(node_info_dir));
  if (!EndsAsDirectory(node_info_dir)) {
    c.Add("warning: that directory does not end in \\, so NODEINFO.DAT is looked for as " +
          Quoted(Concat({node_info_dir, kHostStatsFileName})));
  }
  HostStatsRecord host_stats;
  c.AddFile("host statistics", Concat({node_info_dir, kHostStatsFileName}));
  if (RunFailure read = ReadHostStats(host_config, host_stats); read.failed()) return read;
  *stats = DecodeHostStats(host_stats);
  c.Add("  totals: calls " + Number(stats->total_calls) + ", users " + Number(stats->total_users) +
        ", files " + Number(stats->total_files) + ", messages " + Number(stats->total_msgs));
  c.Add("  period: calls " + Number(stats->period_calls) + ", messages " +
        Number(stats->period_msgs) + ", downloads " + Number(stats->period_downloads) +
        ", uploads " + Number(stats->period_uploads));
  return Succeeded();
}

// The steps of a run, in its order, as far as it would get.
void WalkTheRun(Checker& c) {
  Configuration config;
  ConfigFileLines lines;
  c.Add("quorveln --check in " + CurrentDirectory());
  c.AddFile("configuration", kConfigFileName);
  if (!c.GoesOn(ReadConfigFile(&config, &lines))) return;
  AddConfigLines(c, config, lines);

  HostStatistics stats;
  if (!c.GoesOn(CheckHostRecords(c, config, &stats))) return;
  if (!c.GoesOn(CheckLock(c))) return;
  uint16_t new_count = 0;
  if (!c.GoesOn(CheckTally(c, config, &new_count))) return;
  ColorSlots slots;
  if (!c.GoesOn(CheckColors(c, &slots))) return;

  // The totals are checked before display file 1 is looked at, so a figure out of range is the
  // failure reported even when that file could not be created either.
  if (!c.GoesOn(CheckRange(kTotalsGraph, {stats.total_calls, stats.total_users, stats.total_files,
                                          stats.total_msgs}))) {
    return;
  }
  if (!c.GoesOn(CheckDisplayFile1(c, config))) return;
  if (UpperCased(config.period_name.view()) == "NONE") {
    c.Add("display file 2: not written, the period page being off");
  } else {
    // new_count is the count including this run's call, as CheckTally worked it out. With the
    // period page off, neither these figures nor display file 2 can fail the check.
    if (!c.GoesOn(
            CheckRange(kPeriodGraph, {stats.period_calls, stats.period_msgs, stats.period_uploads,
                                      stats.period_downloads, new_count}))) {
      return;
    }
    if (!c.GoesOn(CheckDisplayFile2(c, config))) return;
  }
  c.Finish(Succeeded());
}

}  // namespace

HostCheck CheckHost() {
  Checker c;
  WalkTheRun(c);
  return c.check;
}

// The whole walk is done before the first line is written. The result is 1 when a write fails or
// when the run would stop, including a stop by a logged error, for which the run itself would
// return 0.
int ShowHostCheck() {
  HostCheck check = CheckHost();
  for (const std::string& line : check.lines) {
    if (!WriteOutputLine(line)) return 1;
  }
  return check.run_succeeds ? 0 : 1;
}
