// QVCHECK.EXE's check, DOS only: the steps of a run followed by hand, as the other systems'
// check did before it ran the run itself (check_host.cc).
#include "check/check_host.h"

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

namespace quorveln {

namespace {

std::string Number(int64_t value) { return std::to_string(value); }

// What the installed table says `dos_path` names.
DosPathReport DescribePath(std::string_view dos_path) {
  std::string path(dos_path);
  DosPathReport report;
  (void)Dos().describe(path.c_str(), &report);
  return report;
}

// Returns a label such as "line 3 (host configuration directory)".
std::string LineLabel(ConfigLine line) {
  return "line " + Number(kConfigFields[line].line) + " (" + std::string(kConfigFields[line].name) +
         ")";
}

bool IsControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// Names a control character the sysop could not see: <LF> for a line feed, <CR> for a
// carriage return, and <xx> in hexadecimal for the others.
std::string NamedControl(uint8_t byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  if (byte == kLineFeed) return "<LF>";
  if (byte == kCarriageReturn) return "<CR>";
  return {'<', kHex[byte >> 4], kHex[byte & 0x0F], '>'};
}

// Puts a value in quotes, with its control characters named.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    quoted += IsControl(byte) ? NamedControl(byte) : std::string(1, c);
  }
  return quoted + "\"";
}

// Shows text as the callers' screens show it: bytes above 127 become their code page 437
// glyphs, and control characters are named.
std::string AsCallersSeeIt(std::string_view text) {
  std::string shown;
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    shown += IsControl(byte) ? NamedControl(byte) : std::string(Cp437ToUtf8(byte));
  }
  return shown;
}

std::string QuotedAsCallersSeeIt(std::string_view text) {
  return "\"" + AsCallersSeeIt(text) + "\"";
}

bool HasBytesAbove127(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) > 127; });
}

// Whether the bytes above 127 all form UTF-8 sequences. A sequence cut off at the end by the
// line's capacity still counts.
bool IsUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0) return false;
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string NewUsers(uint16_t count) {
  return Number(count) + (count == 1 ? " new user" : " new users");
}

// A directory is used as a plain prefix, with the file name directly after it.
bool EndsAsDirectory(std::string_view dir) {
  if (dir.empty()) return true;
  char last = dir.back();
  return last == '\\' || last == '/' || last == ':';
}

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

// The file name as the run-time error message shows it: cut at the first NUL, if it has one.
std::string RunTimeErrorFile(const RunFailure& failure) {
  std::string_view file = failure.file().substr(0, failure.file().find('\0'));
  if (file.empty()) return "(a file with no name: the run's message shows \"()\")";
  return "(" + std::string(file) + ")";
}

// Returns the verdict line for how the run would end.
std::string Verdict(const RunFailure& failure) {
  switch (failure.kind) {
    case FailureKind::kNone:
      break;
    case FailureKind::kLogged:
      return "verdict: a run here would stop with this error-log entry (exit code 0): " +
             std::string(failure.message());
    case FailureKind::kRunTimeError:
      return "verdict: a run here would stop with run-time error " + Number(failure.status) + ": " +
             std::string(DescribeDosError(failure.status)) + " " + RunTimeErrorFile(failure) +
             " (exit code " + Number(failure.status) + ")";
  }
  return "verdict: a run here would succeed (exit code 0)";
}

struct Checker {
  HostCheck check;

  void Add(std::string line) { check.lines.push_back(std::move(line)); }

  // Adds a warning that a successful run would publish wrong bulletins.
  void AddBulletinFault(std::string line) {
    Add(std::move(line));
    check.bulletins_wrong = true;
  }

  // Adds the line "label: "PATH" is /where/it/is, N bytes" and returns the report for the
  // later steps.
  DosPathReport AddFile(std::string_view label, std::string_view dos_path) {
    DosPathReport report = DescribePath(dos_path);
    Add(std::string(label) + ": " + Quoted(dos_path) + " " + DescribeFound(report));
    return report;
  }

  // Ends the check with the verdict; returns true if the run would continue past this step.
  bool GoesOn(const RunFailure& failure) {
    if (!failure.failed()) return true;
    Finish(failure);
    return false;
  }

  void Finish(const RunFailure& failure);
};

// A line that contains line feeds was written with Linux line ends, so it swallowed what should
// have been the following lines; these are shown as they would be with CR LF line ends.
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

void AddLengthAndSpaceWarnings(Checker& c, const Configuration& config,
                               const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    ConfigLine at = static_cast<ConfigLine>(i);
    std::string line = "warning: " + LineLabel(at);
    size_t length = lines.text[i].size();
    if (length > kConfigFields[i].capacity) {
      std::string told = length >= static_cast<size_t>(kConfigLineKept)
                             ? "at least " + Number(kConfigLineKept)
                             : Number(static_cast<int64_t>(length));
      c.Add(line + " has " + told + " characters; only its first " +
            Number(kConfigFields[i].capacity) + " are read");
    }
    std::string_view value = ConfigValue(config, at);
    if (!value.empty() && value.back() == ' ') {
      c.Add(line + " ends in spaces, which belong to the value");
    }
  }
}

void AddDirectoryWarnings(Checker& c, const Configuration& config) {
  if (!EndsAsDirectory(config.host_config_dir.view())) {
    c.Add("warning: " + LineLabel(kHostConfigDirLine) + " does not end in \\, so " +
          std::string(kHostConfigFileName) + " is looked for as " +
          Quoted(Concat({config.host_config_dir.view(), kHostConfigFileName})));
  }
  if (!EndsAsDirectory(config.activity_dir.view())) {
    c.Add("warning: " + LineLabel(kActivityDirLine) +
          " does not end in \\, so the log is looked for as " +
          Quoted(Concat({config.activity_dir.view(), kActivityLogPrefix, "nnn"})));
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Callers see bytes above 127 in a name as code page 437 glyphs. UTF-8 turns into pairs of
// unintended box pieces and accents; other bytes may be the sysop's own code page 437 art.
void AddNameByteFinding(Checker& c, ConfigLine line, std::string_view name) {
  if (!HasBytesAbove127(name)) return;
  std::string told = LineLabel(line) +
                     " holds bytes above 127, which callers see in code page 437 as " +
                     QuotedAsCallersSeeIt(name);
  if (!IsUtf8(name)) {
    c.Add("note: " + told + "; if that is not what you meant, write the name in code page 437");
    return;
  }
  c.AddBulletinFault("warning: " + told + ": the bytes are UTF-8 for " + Quoted(name) +
                     ", which the pages do not show; save QUORVELN.CFG in code page 437, or "
                     "write the name in plain ASCII");
}

// The run reads a byte-order mark as the first three characters of the board name.
void AddNameWarnings(Checker& c, const Configuration& config) {
  std::string_view board = config.bbs_name.view();
  if (board.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    c.AddBulletinFault(
        "warning: QUORVELN.CFG starts with a UTF-8 byte-order mark (EF BB BF), which is read as "
        "the start of the board name: callers see " +
        QuotedAsCallersSeeIt(kByteOrderMark) + " before it on both pages, " +
        QuotedAsCallersSeeIt(board) +
        "; save QUORVELN.CFG without the mark (an editor's \"UTF-8 with BOM\"?)");
    board.remove_prefix(kByteOrderMark.size());
  }
  AddNameByteFinding(c, kBoardNameLine, board);
  AddNameByteFinding(c, kPeriodNameLine, config.period_name.view());
}

// Lists the six values as read, each with its meaning, and warns about anything that looks
// wrong. The two names are shown as the callers' screens show them, the paths as written.
void AddConfigLines(Checker& c, const Configuration& config, const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    std::string_view value = ConfigValue(config, static_cast<ConfigLine>(i));
    c.Add("line " + Number(kConfigFields[i].line) + ", " + std::string(kConfigFields[i].name) +
          ": " + (i <= kPeriodNameLine ? QuotedAsCallersSeeIt(value) : Quoted(value)));
  }
  AddNameWarnings(c, config);
  AddLineFeedWarnings(c, lines);
  AddLengthAndSpaceWarnings(c, config, lines);
  AddDirectoryWarnings(c, config);
  if (!WantsPeriodPage(config)) {
    c.Add(
        "warning: the period name is NONE: the period page is off and display file 2 is not "
        "written");
  }
}

// Returns the node number as a run derives it from WCNODEID.
std::string CheckNode(Checker& c) {
  std::string value = GetEnvironment("WCNODEID");
  ShortString<3> node = PadNodeNumber(MakeShortString<3>(value));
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

// Checks the lock a run takes on the tally. The first run creates QUORVELN.LCK.
RunFailure CheckLock(Checker& c) {
  DosPathReport lock = c.AddFile("lock file", kHostLockName);
  if (lock.finding == DosPathFinding::kNotFound && !lock.writable) {
    c.Add("warning: the current directory takes no new files");
    return RunTimeError(kDosAccessDenied, kHostLockName);
  }
  return Succeeded();
}

// Spaces in WCNODEID stay in the node number and so in the log's name, and the run reads that
// log.
void AddNodeSpaceWarning(Checker& c, std::string_view node, std::string_view log_path,
                         const DosPathReport& log) {
  if (node.find(' ') == std::string_view::npos) return;
  std::string digits;
  for (char ch : GetEnvironment("WCNODEID")) {
    if (ch != ' ') digits += ch;
  }
  ShortString<3> meant = PadNodeNumber(MakeShortString<3>(digits));
  c.AddBulletinFault(
      "warning: WCNODEID holds spaces, which the run keeps in the node number, so "
      "it reads the log " +
      Quoted(log_path) + (log.native.empty() ? "" : " (here " + log.native + ")") + ", not " +
      std::string(kActivityLogPrefix) + std::string(meant.view()) +
      ", and counts the new users of that log; set WCNODEID to the node's digits "
      "alone");
}

// A QUORVELN.TMP next to QUORVELN.DAT is an interrupted run's unfinished record. The run writes
// its own record over it, so it only matters if the run cannot overwrite it (reported at the end
// of the tally).
void AddLeftoverTempNote(Checker& c) {
  DosPathReport temp = DescribePath(kTallyTempName);
  if (temp.finding != DosPathFinding::kFound) return;
  c.AddFile("tally's temporary", kTallyTempName);
  if (temp.is_directory || !temp.writable) return;
  c.Add(
      "note: QUORVELN.TMP is left over beside QUORVELN.DAT by a run that stopped before its "
      "replace; it holds no count the run needs: the run writes its new record over it and "
      "renames it to QUORVELN.DAT, so it goes by itself (harmless, nothing to mend)");
}

// A QUORVELN.DAT shorter than its record is damaged, and a run never reads past it.
void AddShortTallyWarning(Checker& c, const DosPathReport& dat) {
  if (dat.finding != DosPathFinding::kFound || dat.is_directory) return;
  if (dat.size >= kTallyRecordSize) return;
  c.Add("warning: QUORVELN.DAT is " + Number(static_cast<int64_t>(dat.size)) +
        " bytes, shorter than its " + Number(kTallyRecordSize) +
        "-byte record: every run stops with run-time error 100 before the bulletins, and goes "
        "on doing so; delete QUORVELN.DAT to let the runs go on, the month's count then starting "
        "again at 0");
}

// Checks that the run can create QUORVELN.TMP for the new record, which it does after the
// scan.
RunFailure CheckTempCreate(Checker& c) {
  DosPathReport temp = DescribePath(kTallyTempName);
  if (temp.error != 0) return RunTimeError(temp.error, kTallyTempName);
  if (temp.finding == DosPathFinding::kFound && (temp.is_directory || !temp.writable)) {
    c.Add("warning: QUORVELN.TMP is " +
          std::string(temp.is_directory ? "a directory" : "a read-only file") +
          ", which the run cannot write its new record over; remove it");
    return RunTimeError(kDosAccessDenied, kTallyTempName);
  }
  if (!temp.writable) {
    c.Add("warning: the current directory takes no new files");
    return RunTimeError(kDosAccessDenied, kTallyTempName);
  }
  return Succeeded();
}

RunFailure CheckTally(Checker& c, const Configuration& config, uint16_t* new_count) {
  uint16_t month = GetDate().month;
  DosPathReport dat = c.AddFile("tally", kTallyFileName);
  if (dat.finding != DosPathFinding::kFound) {
    c.AddFile("tally's temporary", kTallyTempName);
  } else {
    AddLeftoverTempNote(c);
  }
  AddShortTallyWarning(c, dat);
  StoredTally stored;
  if (RunFailure read = ReadStoredTally(&stored); read.failed()) return read;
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
  std::string log_path = Concat({config.activity_dir.view(), kActivityLogPrefix, node});
  AddNodeSpaceWarning(c, node, log_path, c.AddFile("activity log", log_path));
  uint16_t scanned = count;
  if (RunFailure scan = ScanActivityLog(config.activity_dir.view(), &scanned); scan.failed()) {
    return scan;
  }
  // The run could not write its count over such a file. It finds that out after the scan, so a
  // failure of the scan is reported first.
  if (stored.temp_open_error != 0) return RunTimeError(stored.temp_open_error, kTallyTempName);
  c.Add(scanned != count ? "  the last call in it was a new user's"
                         : "  the last call in it was not a new user's");
  c.Add("tally: this run would make it " + NewUsers(scanned) + " in month " + Number(month));
  *new_count = scanned;
  return CheckTempCreate(c);
}

struct ColorRole {
  std::string_view name;
  char ColorSlots::*slot;
};
// In the order of the file's lines.
constexpr ColorRole kColorRoles[] = {
    {"background", &ColorSlots::back_color},   {"frame", &ColorSlots::frame_color},
    {"title", &ColorSlots::title_color},       {"headings", &ColorSlots::heading_color},
    {"scale", &ColorSlots::scale_color},       {"bar", &ColorSlots::bar_color},
    {"bar text", &ColorSlots::bar_text_color},
};
constexpr size_t kBackgroundRole = 0;
constexpr size_t kFirstBarRole = 5;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Returns the first bytes of a file, opened read-only, or an empty string if it cannot be
// read.
std::string ReadFileStart(std::string_view name) {
  constexpr uint16_t kEnough = 4096;
  std::string path(name);
  DosHandle handle = kNoHandle;
  if (Dos().open(path.c_str(), kOpenReadCompat, &handle).failed()) return std::string();
  std::string bytes(kEnough, '\0');
  uint16_t done = 0;
  if (Dos().read(handle, bytes.data(), kEnough, &done).failed()) done = 0;
  (void)Dos().close(handle);
  bytes.resize(done);
  return bytes;
}

// Returns the pages' colour code that contains the value in `role`, with its control bytes
// named. Every code except the bars' contains the background, so the frame's code is shown for
// it.
std::string CodeOfRole(const ColorSlots& s, size_t role) {
  if (role >= kFirstBarRole) return AsCallersSeeIt(ColorCode(s.bar_color, s.bar_text_color));
  size_t shown = role == kBackgroundRole ? kBackgroundRole + 1 : role;
  return AsCallersSeeIt(ColorCode(s.back_color, s.*kColorRoles[shown].slot));
}

// Joins items as "a", "a and b" or "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string listed;
  for (size_t i = 0; i < items.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return listed;
}

std::string DescribeColorValue(char value) {
  uint8_t byte = static_cast<uint8_t>(value);
  if (byte == kCtrlZ) return "Ctrl-Z <1A>, which the reader gives once the file's text has ended";
  if (byte == kCarriageReturn) {
    return "<CR>, which an empty line gives (and the line after it is skipped with it)";
  }
  return QuotedAsCallersSeeIt(std::string_view(&value, 1));
}

// Explains from the file's bytes why the reader took values that are not digits: its lines end
// only at CR, and its text ends at Ctrl-Z.
void AddColorFileCauses(Checker& c) {
  std::string bytes = ReadFileStart(kColorFileName);
  std::string text = bytes.substr(0, bytes.find(static_cast<char>(kCtrlZ)));
  int lines = 0;
  bool bare_line_feed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') ++lines;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bare_line_feed = true;
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  if (bare_line_feed) {
    c.Add(
        "  QuorVeln.CLR has line feeds without carriage returns: DOS ends a line only at CR "
        "LF, so the reader took it for fewer lines (an editor's Linux line ends?)");
  }
  if (text.size() < bytes.size()) c.Add("  QuorVeln.CLR holds a Ctrl-Z, which ends its text");
  if (lines < 7) {
    c.Add("  QuorVeln.CLR holds " + Number(lines) +
          " lines ended by CR where seven are read; past its text every value is Ctrl-Z");
  }
  c.Add(
      "  mend: one hex digit, 0 to F, at the start of each of the seven lines, with CR LF "
      "line ends; or remove QuorVeln.CLR for the default colours");
}

// Every value from the reader that is not a hex digit, with the codes the pages then contain;
// slots that hold the same value are reported together.
void AddColorWarnings(Checker& c, const ColorSlots& s) {
  bool told[std::size(kColorRoles)] = {};
  for (size_t first = 0; first < std::size(kColorRoles); ++first) {
    char value = s.*kColorRoles[first].slot;
    if (told[first] || IsHexDigit(value)) continue;
    std::vector<std::string> roles;
    std::vector<std::string> codes;
    for (size_t role = first; role < std::size(kColorRoles); ++role) {
      if (s.*kColorRoles[role].slot != value) continue;
      told[role] = true;
      roles.push_back(std::string(kColorRoles[role].name));
      std::string code = CodeOfRole(s, role);
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    bool one = codes.size() == 1;
    c.AddBulletinFault("warning: QuorVeln.CLR gives the " + Listed(roles) +
                       (roles.size() == 1 ? " colour as " : " colours as ") +
                       DescribeColorValue(value) + ", not a hex digit: the pages carry " +
                       (one ? "the code " : "the codes ") + Listed(codes) +
                       (one ? " as it stands, which names" : " as they stand, which name") +
                       " none of the 16 colours, so callers do not see the colours meant" +
                       (told[kBackgroundRole] && first == kBackgroundRole
                            ? " (the background is in every code but the bars')"
                            : ""));
  }
  if (std::find(std::begin(told), std::end(told), true) != std::end(told)) AddColorFileCauses(c);
}

RunFailure CheckColors(Checker& c, ColorSlots* slots) {
  DosPathReport file = c.AddFile("colour file", kColorFileName);
  *slots = DefaultColorSlots();
  if (RunFailure read = ReadColorFile(slots); read.failed()) return read;
  const ColorSlots& s = *slots;
  std::string told = std::string("  colours") +
                     (file.finding == DosPathFinding::kFound ? "" : " (the defaults)") + ":";
  for (size_t role = 0; role < std::size(kColorRoles); ++role) {
    told += std::string(role == 0 ? " " : ", ") + std::string(kColorRoles[role].name) + " " +
            AsCallersSeeIt(std::string_view(&(s.*kColorRoles[role].slot), 1));
  }
  c.Add(told);
  AddColorWarnings(c, s);
  return Succeeded();
}

// Whether a create of `path` would succeed; if it would fail for lack of write access, says so.
bool Creatable(Checker& c, const DosPathReport& report) {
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
    return LoggedFailure("Can't create display file specified in configuration file.");
  }
  c.Add(report.finding == DosPathFinding::kFound
            ? "  the totals page is rewritten in place"
            : "  the totals page goes into a new file there; the directory takes new files");
  return Succeeded();
}

RunFailure CheckDisplayFile2(Checker& c, const Configuration& config) {
  if (Equal(config.display_path1, config.display_path2)) {
    c.Add(
        "display file 2: the same path as display file 1, so the period page is appended to "
        "it");
    return Succeeded();
  }
  DosPathReport report = c.AddFile("display file 2", config.display_path2.view());
  if (!Creatable(c, report)) {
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

// Whether a host record is shorter than what a run reads; the rest of the buffer stays zero.
bool IsShortRecord(const DosPathReport& file, uint16_t record_size) {
  return file.finding == DosPathFinding::kFound && !file.is_directory && file.size < record_size;
}

std::string ShortRecordText(std::string_view path, const DosPathReport& file,
                            uint16_t record_size) {
  return Quoted(path) + " is " + Number(static_cast<int64_t>(file.size)) +
         " bytes, shorter than the " + Number(record_size) +
         "-byte record a run reads; the rest reads as zeros";
}

void AddShortHostConfigFinding(Checker& c, std::string_view path, const DosPathReport& file,
                               const HostConfigRecord& record) {
  if (!IsShortRecord(file, kHostConfigRecordSize)) return;
  std::string told = ShortRecordText(path, file, kHostConfigRecordSize);
  uint64_t field_end = kNodeInfoDirOffset + 1u + record.bytes[kNodeInfoDirOffset];
  if (file.size >= field_end) {
    c.Add("note: " + told + ", but the NODEINFO.DAT directory lies within it");
    return;
  }
  c.AddBulletinFault("warning: " + told + ", the NODEINFO.DAT directory at offset " +
                     Number(kNodeInfoDirOffset) + " among them, which reads as " +
                     Quoted(NodeInfoDir(record)) +
                     ": the run takes NODEINFO.DAT from there; put the host's whole MAKEWILD.DAT "
                     "back");
}

struct HostFigure {
  uint16_t offset;
  uint16_t width;
  std::string_view name;
};
// In the order in which AddFigureValues lists the fields of HostStatistics.
constexpr HostFigure kHostFigures[] = {
    {kTotalCallsOffset, 4, "calls in all"},
    {kTotalUsersOffset, 4, "users in all"},
    {kTotalFilesOffset, 4, "files in all"},
    {kTotalMsgsOffset, 4, "messages in all"},
    {kPeriodCallsOffset, 2, "calls in the period"},
    {kPeriodMsgsOffset, 2, "messages in the period"},
    {kPeriodDownloadsOffset, 2, "downloads in the period"},
    {kPeriodUploadsOffset, 2, "uploads in the period"},
};

void AddShortHostStatsFinding(Checker& c, std::string_view path, const DosPathReport& file,
                              const HostStatistics& stats) {
  if (!IsShortRecord(file, kHostStatsRecordSize)) return;
  const int64_t values[] = {stats.total_calls,      stats.total_users,   stats.total_files,
                            stats.total_msgs,       stats.period_calls,  stats.period_msgs,
                            stats.period_downloads, stats.period_uploads};
  std::string past_end;
  for (size_t i = 0; i < std::size(kHostFigures); ++i) {
    if (kHostFigures[i].offset + kHostFigures[i].width <= file.size) continue;
    past_end += (past_end.empty() ? "" : ", ") + std::string(kHostFigures[i].name) + " " +
                Number(values[i]);
  }
  std::string told = ShortRecordText(path, file, kHostStatsRecordSize);
  if (past_end.empty()) {
    c.Add("note: " + told + ", but the eight figures lie within it");
    return;
  }
  c.AddBulletinFault(
      "warning: " + told +
      ", so the pages would publish what lies wholly or in part past its end as read: " + past_end +
      "; let the host write NODEINFO.DAT whole again, or put a whole copy back");
}

// Reads the host's two records as a run does and lists the figures a run would draw.
RunFailure CheckHostRecords(Checker& c, const Configuration& config, HostStatistics* stats) {
  HostConfigRecord host_config;
  std::string config_path = Concat({config.host_config_dir.view(), kHostConfigFileName});
  DosPathReport config_file = c.AddFile("host configuration", config_path);
  if (RunFailure read = ReadHostConfig(config.host_config_dir.view(), &host_config);
      read.failed()) {
    return read;
  }
  std::string node_info_dir = NodeInfoDir(host_config);
  c.Add("  it keeps NODEINFO.DAT in " + Quoted(node_info_dir));
  AddShortHostConfigFinding(c, config_path, config_file, host_config);
  if (!EndsAsDirectory(node_info_dir)) {
    c.Add("warning: that directory does not end in \\, so NODEINFO.DAT is looked for as " +
          Quoted(Concat({node_info_dir, kHostStatsFileName})));
  }
  HostStatsRecord host_stats;
  std::string stats_path = Concat({node_info_dir, kHostStatsFileName});
  DosPathReport stats_file = c.AddFile("host statistics", stats_path);
  if (RunFailure read = ReadHostStats(host_config, &host_stats); read.failed()) return read;
  *stats = DecodeHostStats(host_stats);
  c.Add("  totals: calls " + Number(stats->total_calls) + ", users " + Number(stats->total_users) +
        ", files " + Number(stats->total_files) + ", messages " + Number(stats->total_msgs));
  c.Add("  period: calls " + Number(stats->period_calls) + ", messages " +
        Number(stats->period_msgs) + ", downloads " + Number(stats->period_downloads) +
        ", uploads " + Number(stats->period_uploads));
  AddShortHostStatsFinding(c, stats_path, stats_file, *stats);
  return Succeeded();
}

// A logged failure goes into QUORVELN.ERR. If the run cannot open, create or write the log, it
// ends with the run-time error on QUORVELN.ERR instead of writing the entry.
RunFailure CheckErrorLog(Checker& c, const RunFailure& failure) {
  DosPathReport log = c.AddFile("error log", kErrorLogName);
  bool found = log.finding == DosPathFinding::kFound;
  uint16_t status = log.error;
  if (status == 0 && (log.is_directory || !log.writable)) status = kDosAccessDenied;
  if (status == 0) {
    c.Add(found ? "  the entry is added at its end"
                : "  it is made for the entry; the directory takes new files");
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

void Checker::Finish(const RunFailure& failure) {
  RunFailure end = failure.kind == FailureKind::kLogged ? CheckErrorLog(*this, failure) : failure;
  if (!end.failed() && check.bulletins_wrong) {
    Add("verdict: a run here would end as a success (exit code 0), but the bulletins it "
        "publishes would be wrong, as the warnings above tell");
  } else {
    Add(Verdict(end));
  }
  check.run_succeeds = !end.failed();
}

// Follows the steps of a run, in order, as far as it would get.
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

  // The run draws each page's graph before it writes the page.
  if (!c.GoesOn(CheckGraphRange(TotalsGraph(stats)))) return;
  if (!c.GoesOn(CheckDisplayFile1(c, config))) return;
  if (!WantsPeriodPage(config)) {
    c.Add("display file 2: not written, the period page being off");
  } else {
    if (!c.GoesOn(CheckGraphRange(PeriodGraph(stats, new_count)))) return;
    if (!c.GoesOn(CheckDisplayFile2(c, config))) return;
  }
  c.Finish(Succeeded());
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
  for (const std::string& line : check.lines) {
    if (!WriteOutputLine(line)) return 1;
  }
  return check.run_succeeds && !check.bulletins_wrong ? 0 : 1;
}

}  // namespace quorveln
