#include "check/host_findings.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "check/foreseeing_calls.h"
#include "check/run_values.h"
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

std::string Number(int64_t value) { return DecimalText(value); }

// What the installed table says `dos_path` names.
DosPathReport DescribePath(std::string_view dos_path) {
  std::string path(dos_path);
  DosPathReport report;
  (void)Dos().describe(path.c_str(), &report);
  return report;
}

// Returns a label such as "line 3 (host configuration directory)".
std::string LineLabel(ConfigLine line) {
  return FillIn("line {} ({})"sv, {Number(kConfigFields[line].line), kConfigFields[line].name});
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

std::string WithControlsNamed(std::string_view text) {
  std::string named;
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (IsControl(byte)) {
      named += NamedControl(byte);
    } else {
      named += c;
    }
  }
  return named;
}

// Puts a value in quotes, with its control characters named.
std::string Quoted(std::string_view text) { return FillIn("\"{}\""sv, {WithControlsNamed(text)}); }

// Shows text as the callers' screens show it: bytes above 127 become their code page 437
// glyphs, and control characters are named.
std::string AsCallersSeeIt(std::string_view text) {
  std::string shown;
  for (char c : text) {
    uint8_t byte = static_cast<uint8_t>(c);
    if (IsControl(byte)) {
      shown += NamedControl(byte);
    } else {
      shown += Cp437ToUtf8(byte);
    }
  }
  return shown;
}

std::string QuotedAsCallersSeeIt(std::string_view text) {
  return FillIn("\"{}\""sv, {AsCallersSeeIt(text)});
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
  return FillIn(count == 1 ? "{} new user"sv : "{} new users"sv, {Number(count)});
}

// A directory is used as a plain prefix, with the file name directly after it.
bool EndsAsDirectory(std::string_view dir) {
  if (dir.empty()) return true;
  char last = dir.back();
  return last == '\\' || last == '/' || last == ':';
}

void Checker::Add(std::string_view pattern, std::initializer_list<std::string_view> values) {
  Add(FillIn(pattern, values));
}

void Checker::AddBulletinFault(std::string_view pattern,
                               std::initializer_list<std::string_view> values) {
  AddBulletinFault(FillIn(pattern, values));
}

DosPathReport Checker::AddFile(std::string_view label, std::string_view dos_path, bool run_makes) {
  DosPathReport report = DescribePath(dos_path);
  bool made = run_makes && report.finding == DosPathFinding::kNotFound && report.writable;
  Add(FillIn("{}: {} {}"sv,
             {label, Quoted(dos_path),
              made ? FillIn("made by the run (here {})"sv, {WithControlsNamed(report.native)})
                   : DescribeFound(report)}));
  return report;
}

std::string DescribeFound(const DosPathReport& report) {
  // A path may hold a line feed or a tab from the configuration: named, it keeps the line whole.
  std::string native = WithControlsNamed(report.native);
  switch (report.finding) {
    case DosPathFinding::kFound:
      if (report.is_directory) return FillIn("is the directory {}, not a file"sv, {native});
      return FillIn("is {}, {} bytes"sv, {native, Number(static_cast<int64_t>(report.size))});
    case DosPathFinding::kNotFound:
      return FillIn("not found (it would be {})"sv, {native});
    case DosPathFinding::kNoDirectory:
      return FillIn("not found: a directory on the way to {} does not exist"sv, {native});
    case DosPathFinding::kAmbiguous:
      return FillIn(
          "ambiguous: several names match {} in letter case alone and none exactly, so none is "sv
          "taken"sv,
          {report.name});
    case DosPathFinding::kUnmappedDrive:
      return FillIn("unmapped drive: {} is not set"sv, {report.name});
    case DosPathFinding::kNoName:
      break;
  }
  return "names no file: the path is empty or a name in it is spaces alone";
}

// The file name as the run-time error message shows it: cut at the first NUL, if it has one.
std::string RunTimeErrorFile(const RunFailure& failure) {
  std::string_view file = failure.file().substr(0, failure.file().find('\0'));
  if (file.empty()) return "(a file with no name: the run's message shows \"()\")";
  return FillIn("({})"sv, {file});
}

// Returns the verdict line for how the run would end. The exit code it tells is the run's; the
// check's own is 0 or 1 (check_host.h).
std::string Verdict(const RunFailure& failure, bool bulletins_wrong) {
  std::string status = Number(failure.status);
  switch (failure.kind) {
    case FailureKind::kNone:
      break;
    case FailureKind::kLogged:
      return FillIn(
          "verdict: a run here would stop with this error-log entry (the run's exit code {}): {}"sv,
          {status, failure.message()});
    case FailureKind::kRunTimeError:
      return FillIn(
          "verdict: a run here would stop with run-time error {}: {} {} (the run's exit code {})"sv,
          {status, DescribeDosError(failure.status), RunTimeErrorFile(failure), status});
  }
  if (!bulletins_wrong)
    return FillIn("verdict: a run here would succeed (the run's exit code {})"sv, {status});
  return FillIn(
      "verdict: a run here would end as a success (the run's exit code {}), but the bulletins it "sv
      "publishes would be wrong, as the warnings tell"sv,
      {status});
}

// A line that contains line feeds was written with Linux line ends, so it swallowed what should
// have been the following lines; these are shown as they would be with CR LF line ends.
void AddLineFeedWarnings(Checker& c, const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    const std::string& text = lines.text[i];
    if (text.find('\n') == std::string::npos) continue;
    c.Add(
        "warning: line {} holds line feeds without carriage returns: DOS ends a line only at CR "sv
        "LF, so what follows was not read as lines of their own (an editor's Linux line ends?)"sv,
        {Number(i + 1)});
    size_t at = 0;
    for (int n = i + 1; n <= kConfigLines && at <= text.size(); ++n) {
      size_t end = std::min(text.find('\n', at), text.size());
      std::string_view piece(text.data() + at, end - at);
      if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      c.Add("  with CR LF line ends, line {} would be {}"sv, {Number(n), Quoted(piece)});
      at = end + 1;
    }
  }
}

void AddLengthAndSpaceWarnings(Checker& c, const Configuration& config,
                               const ConfigFileLines& lines) {
  for (int i = 0; i < kConfigLines; ++i) {
    ConfigLine at = static_cast<ConfigLine>(i);
    std::string label = LineLabel(at);
    size_t length = lines.text[i].size();
    if (length > kConfigFields[i].capacity) {
      bool cut = length >= static_cast<size_t>(kConfigLineKept);
      c.Add("warning: {} has {}{} characters; only its first {} are read"sv,
            {label, cut ? "at least "sv : ""sv,
             Number(cut ? kConfigLineKept : static_cast<int64_t>(length)),
             Number(kConfigFields[i].capacity)});
    }
    std::string_view value = ConfigValue(config, at);
    if (!value.empty() && value.back() == ' ') {
      c.Add("warning: {} ends in spaces, which belong to the value"sv, {label});
    }
  }
}

void AddDirectoryWarnings(Checker& c, const Configuration& config) {
  if (!EndsAsDirectory(config.host_config_dir.view())) {
    c.Add("warning: {} does not end in \\, so {} is looked for as {}"sv,
          {LineLabel(kHostConfigDirLine), kHostConfigFileName,
           Quoted(Concat({config.host_config_dir.view(), kHostConfigFileName}))});
  }
  if (!EndsAsDirectory(config.activity_dir.view())) {
    c.Add("warning: {} does not end in \\, so the log is looked for as {}"sv,
          {LineLabel(kActivityDirLine),
           Quoted(Concat({config.activity_dir.view(), kActivityLogPrefix, "nnn"sv}))});
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF"sv;

// Callers see bytes above 127 in a name as code page 437 glyphs. UTF-8 turns into pairs of
// unintended box pieces and accents; other bytes may be the sysop's own code page 437 art.
void AddNameByteFinding(Checker& c, ConfigLine line, std::string_view name) {
  if (!HasBytesAbove127(name)) return;
  std::string label = LineLabel(line);
  std::string shown = QuotedAsCallersSeeIt(name);
  if (!IsUtf8(name)) {
    c.Add(
        "note: {} holds bytes above 127, which callers see in code page 437 as {}; if that is not "sv
        "what you meant, write the name in code page 437"sv,
        {label, shown});
    return;
  }
  c.AddBulletinFault(
      "warning: {} holds bytes above 127, which callers see in code page 437 as {}: the bytes "sv
      "are UTF-8 for {}, which the pages do not show; save QUORVELN.CFG in code page 437, or "sv
      "write the name in plain ASCII"sv,
      {label, shown, Quoted(name)});
}

// The run reads a byte-order mark as the first three characters of the board name.
void AddNameWarnings(Checker& c, const Configuration& config) {
  std::string_view board = config.bbs_name.view();
  if (board.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    c.AddBulletinFault(
        "warning: QUORVELN.CFG starts with a UTF-8 byte-order mark (EF BB BF), which is read as "sv
        "the start of the board name: callers see {} before it on both pages, {}; save "sv
        "QUORVELN.CFG without the mark (an editor's \"UTF-8 with BOM\"?)"sv,
        {QuotedAsCallersSeeIt(kByteOrderMark), QuotedAsCallersSeeIt(board)});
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
    c.Add("line {}, {}: {}"sv,
          {Number(kConfigFields[i].line), kConfigFields[i].name,
           i <= kPeriodNameLine ? QuotedAsCallersSeeIt(value) : Quoted(value)});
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
  AddPeriodNameFinding(c, config);
  AddPathControlFindings(c, config);
}

// "SET WCNODEID = 2" sets a variable named "WCNODEID " to " 2", which no run reads.
void AddSpacedNodeNameWarning(Checker& c) {
  std::string value = GetEnvironment("WCNODEID "sv);
  if (value.empty()) return;
  c.AddBulletinFault(
      "warning: \"WCNODEID \" is set to {}, a name with a space at its end, as SET WCNODEID = n "sv
      "makes: the run reads WCNODEID alone, so it counts as node 001, with node 001's log; write "sv
      "SET WCNODEID=n, with no space around the ="sv,
      {Quoted(value)});
}

// Returns the node number as a run derives it from WCNODEID.
std::string CheckNode(Checker& c) {
  std::string value = GetEnvironment("WCNODEID"sv);
  ShortString<3> node = PadNodeNumber(MakeShortString<3>(value));
  if (value.empty()) {
    c.Add("node: WCNODEID is not set, so node 001 is assumed");
    AddSpacedNodeNameWarning(c);
  } else if (value.size() > 3) {
    c.Add("node: WCNODEID is {}; only its first three characters count: node {}"sv,
          {Quoted(value), node.view()});
  } else {
    c.Add("node: WCNODEID is {}: node {}"sv, {Quoted(value), node.view()});
  }
  return std::string(node.view());
}

// Spaces in WCNODEID stay in the node number and so in the log's name, and the run reads that
// log.
void AddNodeSpaceWarning(Checker& c, std::string_view node, std::string_view log_path,
                         const DosPathReport& log) {
  if (node.find(' ') == std::string_view::npos) return;
  std::string digits;
  for (char ch : GetEnvironment("WCNODEID"sv)) {
    if (ch != ' ') digits += ch;
  }
  ShortString<3> meant = PadNodeNumber(MakeShortString<3>(digits));
  c.AddBulletinFault(
      "warning: WCNODEID holds spaces, which the run keeps in the node number, so it reads the "sv
      "log {}{}{}{}, not {}{}, and counts the new users of that log; set WCNODEID to the node's "sv
      "digits alone"sv,
      {Quoted(log_path), log.native.empty() ? ""sv : " (here "sv, log.native,
       log.native.empty() ? ""sv : ")"sv, kActivityLogPrefix, meant.view()});
}

// A QUORVELN.TMP next to QUORVELN.DAT is an interrupted run's unfinished record. The run writes
// its own record over it, so it only matters if the run cannot overwrite it (reported at the end
// of the tally).
void AddLeftoverTempNote(Checker& c) {
  DosPathReport temp = DescribePath(kTallyTempName);
  if (temp.finding != DosPathFinding::kFound || temp.is_directory || temp.is_other ||
      !temp.writable) {
    return;
  }
  c.Add(
      "note: QUORVELN.TMP is left over beside QUORVELN.DAT by a run that stopped before its "
      "replace; it holds no count the run needs: the run writes its new record over it and "
      "renames it to QUORVELN.DAT, so it goes by itself (harmless, nothing to mend)");
}

// A QUORVELN.DAT shorter than its record is damaged, and a run never reads past it.
void AddShortTallyWarning(Checker& c, const DosPathReport& dat) {
  if (dat.finding != DosPathFinding::kFound || dat.is_directory) return;
  if (dat.size >= kTallyRecordSize) return;
  c.Add(
      "warning: QUORVELN.DAT is {} bytes, shorter than its {}-byte record: every run stops with "sv
      "run-time error 100 before the bulletins, and goes on doing so; delete QUORVELN.DAT to let "sv
      "the runs go on, the month's count then starting again at 0"sv,
      {Number(static_cast<int64_t>(dat.size)), Number(kTallyRecordSize)});
}

void AddStoredTallyFindings(Checker& c, const StoredTally& stored, uint16_t month) {
  if (!stored.found) {
    c.Add("  no count stored: the month starts at 0");
    return;
  }
  std::string stored_month = Number(stored.month);
  c.Add("  stored: {} in month {}{}"sv,
        {NewUsers(stored.count), stored_month,
         stored.in_temp ? ", in QUORVELN.TMP, which an interrupted run left; the run "sv
                          "puts it in place first"sv
                        : ""sv});
  if (stored.month != month) {
    c.Add("  month {} is not this month, {}: the count starts again at 0"sv,
          {stored_month, Number(month)});
  }
}

void AddScanFindings(Checker& c, uint16_t before, uint16_t after, uint16_t month) {
  c.Add(after != before ? "  the last call in it was a new user's"
                        : "  the last call in it was not a new user's");
  c.Add("tally: this run would make it {} in month {}"sv, {NewUsers(after), Number(month)});
}

void AddWriteRefusal(Checker& c, const DosPathReport& report) {
  if (!report.writable) {
    c.Add(report.finding == DosPathFinding::kFound ? "  it may not be written"
                                                   : "  its directory takes no new files");
  }
}

struct ColorRole {
  std::string_view name;
  char ColorSlots::*slot;
};

// In the order of the file's lines.
constexpr ColorRole kColorRoles[] = {
    {"background"sv, &ColorSlots::back_color},   {"frame"sv, &ColorSlots::frame_color},
    {"title"sv, &ColorSlots::title_color},       {"headings"sv, &ColorSlots::heading_color},
    {"scale"sv, &ColorSlots::scale_color},       {"bar"sv, &ColorSlots::bar_color},
    {"bar text"sv, &ColorSlots::bar_text_color},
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
    if (i > 0) listed += i + 1 == items.size() ? " and "sv : ", "sv;
    listed += items[i];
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
    c.Add(
        "  QuorVeln.CLR holds {} lines ended by CR where seven are read; past its text every "sv
        "value is Ctrl-Z"sv,
        {Number(lines)});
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
    c.AddBulletinFault(
        "warning: QuorVeln.CLR gives the {} {} as {}, not a hex digit: the pages carry the {} {} "sv
        "as {}, which {} none of the 16 colours, so callers do not see the colours meant{}"sv,
        {Listed(roles), roles.size() == 1 ? "colour"sv : "colours"sv, DescribeColorValue(value),
         one ? "code"sv : "codes"sv, Listed(codes), one ? "it stands"sv : "they stand"sv,
         one ? "names"sv : "name"sv,
         told[kBackgroundRole] && first == kBackgroundRole
             ? " (the background is in every code but the bars')"sv
             : ""sv});
  }
  if (std::find(std::begin(told), std::end(told), true) != std::end(told)) AddColorFileCauses(c);
}

// A colour digit is 0 to 9 or A to F. The reader copies a small letter as it stands, and a host
// that reads capitals alone shows such a code as text.
void AddSmallLetterWarning(Checker& c, const ColorSlots& s) {
  std::vector<std::string> roles;
  std::vector<std::string> codes;
  for (size_t role = 0; role < std::size(kColorRoles); ++role) {
    char value = s.*kColorRoles[role].slot;
    if (value < 'a' || value > 'f') continue;
    roles.push_back(std::string(kColorRoles[role].name));
    std::string code = CodeOfRole(s, role);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  if (roles.empty()) return;
  c.Add(
      "warning: QuorVeln.CLR writes the {} {} in a small letter: the pages carry {} as written, "sv
      "but colour digits are 0 to 9 and A to F in capitals, and a host that reads capitals alone "sv
      "shows callers the code as text instead of the colour; write capitals"sv,
      {Listed(roles), roles.size() == 1 ? "colour"sv : "colours"sv, Listed(codes)});
}

// The reader takes the default colours when the file cannot be opened, whatever the reason.
void AddUnreadableColorFinding(Checker& c, uint16_t open_error) {
  if (open_error == 0 || open_error == kDosFileNotFound) return;
  c.AddBulletinFault(
      "warning: QuorVeln.CLR cannot be read ({}), so the pages use the default colours without a "sv
      "word; make it a file the run may read, or remove it"sv,
      {DescribeDosError(open_error)});
}

void AddColorFindings(Checker& c, const DosPathReport& file, const ColorSlots& s) {
  std::string told = FillIn("  colours{}:"sv,
                            {file.finding == DosPathFinding::kFound ? ""sv : " (the defaults)"sv});
  for (size_t role = 0; role < std::size(kColorRoles); ++role) {
    told += FillIn(role == 0 ? " {} {}"sv : ", {} {}"sv,
                   {kColorRoles[role].name,
                    AsCallersSeeIt(std::string_view(&(s.*kColorRoles[role].slot), 1))});
  }
  c.Add(told);
  AddColorWarnings(c, s);
  AddSmallLetterWarning(c, s);
}

// Whether a host record is shorter than what a run reads; the rest of the buffer stays zero.
bool IsShortRecord(const DosPathReport& file, uint16_t record_size) {
  return file.finding == DosPathFinding::kFound && !file.is_directory && file.size < record_size;
}

std::string ShortRecordText(std::string_view path, const DosPathReport& file,
                            uint16_t record_size) {
  return FillIn(
      "{} is {} bytes, shorter than the {}-byte record a run reads; the rest reads as zeros"sv,
      {Quoted(path), Number(static_cast<int64_t>(file.size)), Number(record_size)});
}

void AddShortHostConfigFinding(Checker& c, std::string_view path, const DosPathReport& file,
                               const HostConfigRecord& record) {
  if (!IsShortRecord(file, kHostConfigRecordSize)) return;
  std::string told = ShortRecordText(path, file, kHostConfigRecordSize);
  uint64_t field_end = kNodeInfoDirOffset + 1u + record.bytes[kNodeInfoDirOffset];
  if (file.size >= field_end) {
    c.Add("note: {}, but the NODEINFO.DAT directory lies within it"sv, {told});
    return;
  }
  c.AddBulletinFault(
      "warning: {}, the NODEINFO.DAT directory at offset {} among them, which reads as {}: the "sv
      "run takes NODEINFO.DAT from there; put the host's whole MAKEWILD.DAT back"sv,
      {told, Number(kNodeInfoDirOffset), Quoted(NodeInfoDir(record))});
}

struct HostFigure {
  uint16_t offset;
  uint16_t width;
  std::string_view name;
};

// In the order in which AddFigureValues lists the fields of HostStatistics.
constexpr HostFigure kHostFigures[] = {
    {kTotalCallsOffset, 4, "calls in all"sv},
    {kTotalUsersOffset, 4, "users in all"sv},
    {kTotalFilesOffset, 4, "files in all"sv},
    {kTotalMsgsOffset, 4, "messages in all"sv},
    {kPeriodCallsOffset, 2, "calls in the period"sv},
    {kPeriodMsgsOffset, 2, "messages in the period"sv},
    {kPeriodDownloadsOffset, 2, "downloads in the period"sv},
    {kPeriodUploadsOffset, 2, "uploads in the period"sv},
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
    past_end += FillIn(past_end.empty() ? "{} {}"sv : ", {} {}"sv,
                       {kHostFigures[i].name, Number(values[i])});
  }
  std::string told = ShortRecordText(path, file, kHostStatsRecordSize);
  if (past_end.empty()) {
    c.Add("note: {}, but the eight figures lie within it"sv, {told});
    return;
  }
  c.AddBulletinFault(
      "warning: {}, so the pages would publish what lies wholly or in part past its end as read: "sv
      "{}; let the host write NODEINFO.DAT whole again, or put a whole copy back"sv,
      {told, past_end});
}

void AddHostConfigFindings(Checker& c, std::string_view path, const DosPathReport& file,
                           const HostConfigRecord& host_config) {
  std::string node_info_dir = NodeInfoDir(host_config);
  c.Add("  it keeps NODEINFO.DAT in {}"sv, {Quoted(node_info_dir)});
  AddShortHostConfigFinding(c, path, file, host_config);
  if (node_info_dir.empty() && !IsShortRecord(file, kHostConfigRecordSize)) {
    c.AddBulletinFault(
        "warning: {} gives no directory for NODEINFO.DAT, so the run reads the NODEINFO.DAT of "sv
        "the current directory, if any; put the host's own MAKEWILD.DAT back"sv,
        {Quoted(path)});
  }
  if (!EndsAsDirectory(node_info_dir)) {
    c.Add("warning: that directory does not end in \\, so NODEINFO.DAT is looked for as {}"sv,
          {Quoted(Concat({node_info_dir, kHostStatsFileName}))});
  }
}

void AddHostStatsFindings(Checker& c, std::string_view path, const DosPathReport& file,
                          const HostStatistics& stats) {
  c.Add("  totals: calls {}, users {}, files {}, messages {}"sv,
        {Number(stats.total_calls), Number(stats.total_users), Number(stats.total_files),
         Number(stats.total_msgs)});
  c.Add("  period: calls {}, messages {}, downloads {}, uploads {}"sv,
        {Number(stats.period_calls), Number(stats.period_msgs), Number(stats.period_downloads),
         Number(stats.period_uploads)});
  AddShortHostStatsFinding(c, path, file, stats);
  const int32_t totals[] = {stats.total_calls, stats.total_users, stats.total_files,
                            stats.total_msgs};
  std::string negative;
  for (size_t i = 0; i < std::size(totals); ++i) {
    if (totals[i] >= 0) continue;
    negative += FillIn(negative.empty() ? "{} {}"sv : ", {} {}"sv,
                       {kHostFigures[i].name, Number(totals[i])});
  }
  if (!negative.empty()) {
    c.AddBulletinFault(
        "warning: {} holds negative figures, {}, which the host never counts: the pages draw "sv
        "them as read; let the host write NODEINFO.DAT again, or put a whole copy back"sv,
        {Quoted(path), negative});
  }
}

// The highest node number looked for beside node 1's log.
constexpr int kLastNodeLooked = 255;

// Without WCNODEID the run reads node 1's log; logs of other nodes beside it suggest that this
// node is one of them.
void AddOtherNodesFinding(Checker& c, const Configuration& config) {
  if (!GetEnvironment("WCNODEID"sv).empty()) return;
  std::vector<std::string> others;
  for (int node = 2; node <= kLastNodeLooked; ++node) {
    std::string name =
        Concat({kActivityLogPrefix, PadNodeNumber(MakeShortString<3>(Number(node))).view()});
    DosPathReport report = DescribePath(Concat({config.activity_dir.view(), name}));
    if (report.finding == DosPathFinding::kFound && !report.is_directory) others.push_back(name);
  }
  if (others.empty()) return;
  c.Add(
      "warning: WCNODEID is not set, so the run reads node 001's log, but the log directory "sv
      "also holds {}: if this node is another one, set WCNODEID to its number in its batch file "sv
      "(SET WCNODEID=n)"sv,
      {Listed(others)});
}

// A directory beside each lock file holds the lock (lock_file.h). One that stands while no node
// runs was left by a run that was stopped.
struct LockWaiter {
  std::string_view lock;
  std::string_view waiter;
};

constexpr LockWaiter kLockWaiters[] = {
    {kHostLockName, "every run"sv},
    {kErrorLogLockName, "a run that writes an error-log entry"sv},
};

void AddStandingLockWarnings(Checker& c) {
  for (const LockWaiter& waits : kLockWaiters) {
    char name[kLockNameSize];
    LockDirectoryName(waits.lock, name);
    std::string directory(name);
    DosPathReport report = DescribePath(directory);
    if (report.finding != DosPathFinding::kFound || !report.is_directory) continue;
    // Only a run of the kind that left it (Linux, Windows, DOS with SHARE) takes it at once.
    c.Add(
        "warning: the lock directory {} stands: unless a node runs now, a run that was stopped "sv
        "left it, and {} may wait a minute for it: remove it (RD {}) while no node runs"sv,
        {directory, waits.waiter, directory});
  }
}

// Each run counts the last call's new user. A run when the log has not grown since the last one
// counts that caller again. The resume record is read as the scan reads it, but never removed:
// on DOS this runs on the disk itself, where the scan's reader would give a short disk's room back.
void AddCountAgainNote(Checker& c, std::string_view log_path) {
  std::string path(log_path);
  DosPathReport log = DescribePath(path);
  DosHandle handle = kNoHandle;
  if (log.finding != DosPathFinding::kFound || log.is_directory || log.is_other ||
      Dos().open(path.c_str(), kOpenReadDenyNone, &handle).failed()) {
    return;
  }
  LogScanState resume = PeekScanResume(NodeNumber().view(), path, handle);
  (void)Dos().close(handle);
  if (resume.scanned == 0 || resume.scanned != log.size || !resume.new_user) return;
  c.Add(
      "note: the log has not grown since this node's last run, and its last call was a new "
      "user's: a run now counts that new user again (the host runs quorveln once after every "
      "call; a run by hand counts the last caller once more)");
}

std::vector<OwnFile> RunOwnFiles(const Configuration& config, std::string_view host_stats,
                                 std::string_view log) {
  return {
      {"configuration"sv, std::string(kConfigFileName),
       "the configuration, which the next run then reads as a page"sv},
      {"host configuration"sv, Concat({config.host_config_dir.view(), kHostConfigFileName}),
       "the host's configuration record"sv},
      {"host statistics"sv, std::string(host_stats), "the host's statistics record"sv},
      {"tally"sv, std::string(kTallyFileName),
       "the month's count, which starts again at every run"sv},
      {"activity log"sv, std::string(log), "the node's activity log"sv},
      {"colour file"sv, std::string(kColorFileName),
       "the colour file, whose colours the next run reads from the page"sv},
      {"error log"sv, std::string(kErrorLogName), "the error log and its entries"sv},
  };
}

// What each run destroys when display file `number` is one of the run's own files.
void AddOwnFileFindings(Checker& c, const std::vector<OwnFile>& own, int number,
                        std::string_view display) {
  for (const OwnFile& file : own) {
    if (file.path.empty() || !SameFile(display, file.path)) continue;
    c.AddBulletinFault(
        "warning: display file {}, {}, is the run's {} {}: every run writes its page over {}; "sv
        "give the display file a name of its own"sv,
        {Number(number), Quoted(display), file.label, Quoted(file.path), file.destroyed});
  }
}

void AddDisplayPathFindings(Checker& c, const Configuration& config,
                            const std::vector<OwnFile>& own) {
  std::string_view path1 = config.display_path1.view();
  std::string_view path2 = config.display_path2.view();
  AddOwnFileFindings(c, own, 1, path1);
  if (!WantsPeriodPage(config)) return;
  AddOwnFileFindings(c, own, 2, path2);
  if (!Equal(config.display_path1, config.display_path2) && SameFile(path1, path2)) {
    c.AddBulletinFault(
        "warning: display file 2, {}, is display file 1, {}, spelled another way: the run writes "sv
        "the period page over the totals page, so callers never see the totals; write both paths "sv
        "alike to have both pages in one file, or name two files"sv,
        {Quoted(path2), Quoted(path1)});
  }
}

// A period name of NONE with spaces does not switch the page off.
void AddPeriodNameFinding(Checker& c, const Configuration& config) {
  std::string_view name = config.period_name.view();
  size_t start = name.find_first_not_of(' ');
  size_t end = name.find_last_not_of(' ');
  if (start == std::string_view::npos || (start == 0 && end + 1 == name.size())) return;
  std::string bare(name.substr(start, end + 1 - start));
  if (UpperCased(bare) != "NONE"sv) return;
  c.AddBulletinFault(
      "warning: line 2 (period name) is {}, NONE with spaces, which does not switch the period "sv
      "page off: callers see it titled {}; write NONE alone to switch it off"sv,
      {Quoted(name), Quoted(Concat({name, " statistics"sv}))});
}

// A control character (a tab, say) in a path stays in the name the run opens or creates.
void AddPathControlFindings(Checker& c, const Configuration& config) {
  for (int i = kHostConfigDirLine; i < kConfigLines; ++i) {
    std::string_view value = ConfigValue(config, static_cast<ConfigLine>(i));
    auto control = std::find_if(value.begin(), value.end(),
                                [](char ch) { return IsControl(static_cast<uint8_t>(ch)); });
    if (control == value.end()) continue;
    c.AddBulletinFault(
        "warning: {} holds the control character {}, which stays in the name the run opens or "sv
        "creates: {}; remove it"sv,
        {LineLabel(static_cast<ConfigLine>(i)), NamedControl(static_cast<uint8_t>(*control)),
         Quoted(value)});
  }
}

}  // namespace quorveln
