// quorveln --check on hosts set up wrongly in the ways sysops run into, and on a correct one. It
// names the fault on a line of its own, its verdict matches what a real run on a copy of the
// host then does, and it leaves the directory as it found it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Maps each path below dir, written relative to it with forward slashes, to the file's bytes. Two
// snapshots compare equal only if the same names exist with the same bytes; permissions and times
// are not part of the comparison.
std::map<std::string, std::string> DirectoryContents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(entry.path(), dir).generic_string();
    // Whatever is no regular file gets the same placeholder without being opened. That covers the
    // FIFO cases, where opening for reading would block until a writer came, and the link whose
    // target does not exist.
    files[name] = entry.is_regular_file() ? ReadWholeFile(entry.path().string()) : "(directory)";
  }
  return files;
}

// Ends every line with line_end, the last one included, and writes the text of a line unescaped,
// so a case can put a tab or a bare line feed inside one. The break_host functions call it again
// to put other lines in place of kConfig.
void WriteConfig(const std::string& dir, const std::vector<std::string>& lines,
                 const std::string& line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  WriteWholeFile(dir + "/QUORVELN.CFG", text);
}

// The position gives each line its meaning: board name, period name, host configuration directory,
// activity-log directory, display file 1, display file 2. The two directories end in a slash
// because a file name is appended to them directly, as in "host/MAKEWILD.DAT".
const std::vector<std::string> kConfig = {"THE BOARD", "Daily",      "host/",
                                          "logs/",     "TOTALS.BBS", "PERIOD.BBS"};

// Sets up node 3's host from the worked example, with six new users counted this month.
void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("host/"));
  WriteWholeFile(dir + "/host/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  // One value per call, true for a new user's. The last call here is a new user's, which is why a
  // run takes the tally from 6 to 7.
  WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog({false, true}));
  // Dated in the current month so that a run adds to the six instead of starting a new count.
  WriteWholeFile(dir + "/QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  WriteConfig(dir, kConfig);
}

// Returns the verdict that a run's real outcome calls for, in the words --check uses. A run that
// succeeds while the check exits with 1 publishes wrong bulletins.
std::string VerdictOfTheRun(const ProgramResult& run, const std::string& dir, int check_exit) {
  // This test has to come first: where QUORVELN.ERR cannot be written, the run exits with an error
  // while something of that name is already there, so the file's presence alone would mislead.
  if (run.exit_code != 0) {
    // Only the first line of the message goes into the verdict. With no line feed, find gives npos
    // and substr takes the whole text.
    std::string told = run.standard_error.substr(0, run.standard_error.find('\n'));
    const std::string prefix = "quorveln: ";
    // rfind with position 0 tests for the prefix at the very start. It is cut off since the check
    // words its verdict without the program's name.
    if (told.rfind(prefix, 0) == 0) told = told.substr(prefix.size());
    const std::string no_name = "()";
    // The size comparison guards the subtraction, which would wrap round for a message shorter
    // than two characters.
    if (told.size() >= no_name.size() &&
        told.compare(told.size() - no_name.size(), no_name.size(), no_name) == 0) {
      // The run shows a missing file name as empty brackets, and the check spells that out. A
      // message ending in "()" thus ends in "(a file with no name: the run's message shows "()")",
      // as the display-file-without-name case needs.
      told.replace(told.size() - no_name.size(), no_name.size(),
                   "(a file with no name: the run's message shows \"()\")");
    }
    return "verdict: a run here would stop with " + told + " (the run's exit code " +
           std::to_string(run.exit_code) + ")";
  }
  // Exit code 0 alone does not mean success, since a run that logs an error also exits with 0. The
  // error log's absence is what marks a run that went through.
  if (!FileExists(dir + "/QUORVELN.ERR")) {
    // The run gives no sign that its bulletins are wrong, so the case's expected check exit
    // chooses the wording. The wrong contents themselves are looked for through BulletinCase's
    // ran_holds.
    return check_exit == 0 ? "verdict: a run here would succeed (the run's exit code 0)"
                           : "verdict: a run here would end as a success (the run's exit code "
                             "0), but the bulletins it publishes would be wrong, as the warnings "
                             "tell";
  }
  // The message is on the second line of the entry, after a heading line.
  std::vector<std::string> entry = SplitLines(ReadWholeFile(dir + "/QUORVELN.ERR"));
  std::string message = entry.size() > 1 ? entry[1] : "";
  if (!message.empty() && message.back() == '\r') message.pop_back();
  // Drops the seven characters that lead the message in the log, five spaces, an asterisk and a
  // space. The message has to be at least that long, because substr throws when its start lies
  // past the end.
  return "verdict: a run here would stop with this error-log entry (the run's exit code 0): " +
         message.substr(std::string("     * ").size());
}

// One host to try: what is changed on the laid-out host, the environment for both programs, and
// what the check must say and return.
struct CheckCase {
  // Becomes part of the two directory names, so it must be unique within a test and usable as a
  // file name.
  const char* name;
  // Called once for each copy, after LayOutHost, and must change both alike or the check and the
  // run would judge different hosts. A null function leaves the host as laid out.
  std::function<void(const std::string& dir)> break_host;
  // An empty value counts as a variable that is not set, which is what the node-not-set case
  // relies on.
  Environment environment;
  const char* fault_line;  // the start of the line that names the fault
  // 1 where the check finds that the run would stop or publish wrong bulletins. 0 does not rule
  // out a warning: the standing lock directory gets one and still expects 0.
  int check_exit;
};

// GoogleTest builds a new fixture for each test, so case names need to differ only within one
// test, and the copies stay in place for a test to read after CheckAndRun returns.
class CheckHostTest : public ::testing::Test {
 protected:
  // Runs --check on one copy of the host and a real run on another, and checks that they agree;
  // returns the check's lines.
  std::vector<std::string> CheckAndRun(const CheckCase& c) {
    // Two copies are needed because a real run writes its pages, tally and logs into the
    // directory, while the check must be shown to leave its own untouched.
    std::string checked = temp_.path + "/" + c.name + "-checked";
    std::string ran = temp_.path + "/" + c.name + "-ran";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      // Calling an empty std::function would throw, and the cases with nullptr have nothing to
      // change.
      if (c.break_host) c.break_host(dir);
    }
    // Taken after the host is broken and before the check starts, so any difference found later is
    // the check's doing.
    std::map<std::string, std::string> before = DirectoryContents(checked);
    // The configuration's paths, such as "host/" and "logs/", are relative, so the program is
    // given the copy as its directory.
    ProgramResult check = RunProgram(QUORVELN_BINARY, {"--check"}, checked, c.environment);
    EXPECT_EQ(check.exit_code, c.check_exit) << check.standard_output << check.standard_error;
    // Faults of the host are findings and belong on standard output, even where the check exits
    // with 1.
    EXPECT_EQ(check.standard_error, "");
    EXPECT_EQ(DirectoryContents(checked), before) << "--check changed the directory";

    ProgramResult run = RunProgram(QUORVELN_BINARY, {}, ran, c.environment);
    std::vector<std::string> lines = SplitLines(check.standard_output);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so do
    // not compile in a function that returns one. The if below then keeps back() from an empty
    // vector.
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) {
      // The verdict must be the check's last line and match in full, so wording, error text and
      // exit code are all compared with what the run really did.
      EXPECT_EQ(lines.back(), VerdictOfTheRun(run, ran, c.check_exit));
    }
    return lines;
  }

  ScopedTempDir temp_;
};

// Node 3 reads ACTIVITY.003, the number being filled up to three digits. The blank
// QUORVELN_DRIVE_C keeps drive C: unmapped, which the unmapped-drive case needs.
const Environment kNode3 = {{"WCNODEID", "3"}, {"QUORVELN_DRIVE_C", ""}};

// Each case must have exactly one output line that starts with its fault_line, on top of the
// agreement between check and run that CheckAndRun tests.
TEST_F(CheckHostTest, NamesTheFaultOfABrokenHostAndForeseesTheRun) {
  const CheckCase cases[] = {
      {"lf-line-ends", [](const std::string& dir) { WriteConfig(dir, kConfig, "\n"); }, kNode3,
       "warning: line 1 holds line feeds without carriage returns", 1},
      {"directory-without-backslash",
       [](const std::string& dir) {
         // Without the slash, directory and file name run together: "host" and "MAKEWILD.DAT" give
         // "hostMAKEWILD.DAT".
         WriteConfig(dir, {"THE BOARD", "Daily", "host", "logs/", "TOTALS.BBS", "PERIOD.BBS"});
       },
       kNode3, "warning: line 3 (host configuration directory) does not end in \\", 1},
      {"record-directory-without-backslash",
       [](const std::string& dir) {
         // Here the configuration is right and the directory inside the host's own record lacks
         // its slash, so only the search for NODEINFO.DAT goes wrong.
         WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("host"));
       },
       kNode3, "warning: that directory does not end in \\, so NODEINFO.DAT is looked for", 1},
      {"unmapped-drive",
       [](const std::string& dir) {
         WriteConfig(dir, {"THE BOARD", "Daily", "C:\\HOST\\", "logs/", "TOTALS.BBS", "P.BBS"});
       },
       kNode3,
       "host configuration: \"C:\\HOST\\MAKEWILD.DAT\" unmapped drive: QUORVELN_DRIVE_C is not "
       "set",
       1},
      // What a name that is no plain file is, and the fix that works.
      {"tally-a-fifo",
       [](const std::string& dir) {
         // mkfifo fails if the name exists, so the laid-out file has to go first. A failing ASSERT
         // leaves only this function; the case itself carries on.
         fs::remove(dir + "/QUORVELN.DAT");
         ASSERT_EQ(mkfifo((dir + "/QUORVELN.DAT").c_str(), 0666), 0);
       },
       kNode3, "warning: QUORVELN.DAT is a FIFO, not a file: the run refuses it", 1},
      {"activity-log-a-fifo",
       [](const std::string& dir) {
         fs::remove(dir + "/logs/ACTIVITY.003");
         ASSERT_EQ(mkfifo((dir + "/logs/ACTIVITY.003").c_str(), 0666), 0);
       },
       kNode3, "activity log: \"logs/ACTIVITY.003\" is logs/ACTIVITY.003, 0 bytes (a FIFO)", 1},
      {"error-log-a-fifo",
       [](const std::string& dir) {
         // With the activity log gone the run has an error to record, and only then does the state
         // of QUORVELN.ERR matter.
         fs::remove(dir + "/logs/ACTIVITY.003");
         ASSERT_EQ(mkfifo((dir + "/QUORVELN.ERR").c_str(), 0666), 0);
       },
       kNode3,
       "warning: the run would log \"Error reading logs/ACTIVITY.003.\", but it cannot write "
       "QUORVELN.ERR (it is a FIFO, which the run refuses rather than wait on or write into; "
       "remove it)",
       1},
      {"error-log-a-link-into-a-missing-directory",
       [](const std::string& dir) {
         fs::remove(dir + "/logs/ACTIVITY.003");
         // The target is relative to the link's own directory, where no "gone" exists, so the log
         // can be neither opened nor created through the link.
         fs::create_symlink("gone/QUORVELN.ERR", dir + "/QUORVELN.ERR");
       },
       kNode3,
       "warning: the run would log \"Error reading logs/ACTIVITY.003.\", but it cannot write "
       "QUORVELN.ERR (it is a link to \"gone/QUORVELN.ERR\", whose directory does not exist; "
       "make that directory, or remove the link)",
       1},
      {"display-path-ending-in-a-line-feed",
       [](const std::string& dir) {
         // The file then holds "PERIOD.BBS", a line feed, and the usual carriage return and line
         // feed. The first line feed counts as part of the path, shown as <LF>.
         WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS\n"});
       },
       kNode3, "display file 2: \"PERIOD.BBS<LF>\" made by the run (here PERIOD.BBS<LF>)", 1},
      {"names-differing-in-case",
       [](const std::string& dir) {
         // Neither of the two names is spelled exactly as asked for, so there is nothing to choose
         // between them. The case needs a file system that tells capital from small letters.
         fs::rename(dir + "/host/MAKEWILD.DAT", dir + "/host/makewild.dat");
         WriteWholeFile(dir + "/host/MakeWild.dat", MakeHostConfigRecord("host/"));
       },
       kNode3, "host configuration: \"host/MAKEWILD.DAT\" ambiguous: several names match", 1},
      {"line-cut-at-its-capacity",
       [](const std::string& dir) {
         // 2 + 70 + 5 makes 77 characters. Repeated slashes do not change a path, so in full it
         // still means logs/; cut to 67 it is "./" and 65 slashes, the current directory, where
         // there is no ACTIVITY.003.
         std::string long_dir = "./" + std::string(70, '/') + "logs/";
         WriteConfig(dir, {"THE BOARD", "Daily", "host/", long_dir, "TOTALS.BBS", "PERIOD.BBS"});
       },
       kNode3, "warning: line 4 (activity-log directory) has 77 characters; only its first 67", 1},
      {"node-not-set",
       nullptr,
       {{"WCNODEID", ""}, {"QUORVELN_DRIVE_C", ""}},
       "node: WCNODEID is not set, so node 001 is assumed",
       1},
      {"short-tally", [](const std::string& dir) { WriteWholeFile(dir + "/QUORVELN.DAT", "\x06"); },
       kNode3,
       "warning: QUORVELN.DAT is 1 bytes, shorter than its 4-byte record: every run stops with "
       "run-time error 100 before the bulletins, and goes on doing so; delete QUORVELN.DAT",
       1},
      {"statistics-out-of-range",
       [](const std::string& dir) {
         HostStatistics stats = WorkedExampleStatistics();
         stats.total_files = 10000000;
         WriteWholeFile(dir + "/host/NODEINFO.DAT", MakeHostStatsRecord(stats));
       },
       kNode3, "  totals: calls 12345, users 42, files 10000000, messages 5", 1},
      {"node-not-set-beside-other-logs",
       nullptr,
       {{"WCNODEID", ""}, {"QUORVELN_DRIVE_C", ""}},
       "warning: WCNODEID is not set, so the run reads node 001's log, but the log directory also "
       "holds ACTIVITY.003",
       1},
      {"display-directory-missing",
       [](const std::string& dir) {
         // The display file may be missing, since the run makes it, but the directory before it
         // must exist.
         WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "NONE/T.BBS", "P.BBS"});
       },
       kNode3, "display file 1: \"NONE/T.BBS\" not found: a directory on the way", 1},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = CheckAndRun(c);
    // Counted rather than merely found, so a fault reported twice fails just as one not reported
    // does.
    int naming = 0;
    for (const std::string& line : lines) naming += line.rfind(c.fault_line, 0) == 0 ? 1 : 0;
    EXPECT_EQ(naming, 1) << "no single line names the fault; the check said:\n"
                         << ::testing::PrintToString(lines);
  }
}

// Adds to a CheckCase the evidence from the other side: text that the real run left in one of its
// files, showing that the check foretold the damage correctly.
struct BulletinCase {
  CheckCase host;                    // fault_line: the start of the line that names the fault
  // All must stand in the same line that starts with fault_line; with an empty list the start
  // alone decides.
  std::vector<std::string> phrases;  // what else that line says
  // Relative to the directory of the copy that the real run used.
  const char* ran_file;              // a file the real run then wrote, or nullptr
  // A std::string and not a C string, so that a binary tally record can be given, whose bytes may
  // include zeros.
  std::string ran_holds;             // bytes the check foretold in it
};

// Writes text as it stands, so each case supplies its own line ends. The lines after the first are
// the frame, title, headings, scale, bar and bar text colours. With 1, c, 7, 9, 3, 4, e the
// frame's code is @1c@, from the first two lines, and the bar text's is @4e@, from the last two.
void WriteColors(const std::string& dir, const std::string& text) {
  WriteWholeFile(dir + "/QuorVeln.CLR", text);
}

// The check's line must carry both its start and the listed phrases, and where a file is named,
// the run's copy must hold the foretold bytes. Cases in which the run stops, or works correctly
// despite a remark, have their place here too.
TEST_F(CheckHostTest, NamesWhatMakesASuccessfulRunPublishWrongBulletins) {
  const BulletinCase cases[] = {
      {{"colours-two-lines", [](const std::string& dir) { WriteColors(dir, "1\r\nG\r\n"); }, kNode3,
        "warning: QuorVeln.CLR gives the frame colour as \"G\", not a hex digit", 1},
       {"the code @1G@ as it stands"},
       "TOTALS.BBS",
       "@1G@"},
      {{"colours-lf-line-ends",
        [](const std::string& dir) { WriteColors(dir, "1\nC\n7\n9\n3\n4\nE\n"); }, kNode3,
        "warning: QuorVeln.CLR gives the frame, title, headings, scale, bar and bar text colours "
        "as Ctrl-Z <1A>",
        1},
       {"the codes @1<1A>@ and @<1A><1A>@"},
       "TOTALS.BBS",
       "@\x1A\x1A@"},
      {{"colours-empty-line",
        [](const std::string& dir) { WriteColors(dir, "0\r\n\r\nC\r\n7\r\n9\r\n3\r\n4\r\nE\r\n"); },
        kNode3, "warning: QuorVeln.CLR gives the frame colour as <CR>", 1},
       {"the code @0<CR>@"},
       "TOTALS.BBS",
       "@0\r@"},
      {{"byte-order-mark",
        [](const std::string& dir) {
          // The three bytes display as ∩╗┐ in code page 437. The last escape ends only because T
          // is no hex digit; a board name starting with A to F would be drawn into it.
          WriteConfig(dir, {"\xEF\xBB\xBFTHE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS",
                            "PERIOD.BBS"});
        },
        kNode3, "warning: QUORVELN.CFG starts with a UTF-8 byte-order mark (EF BB BF)", 1},
       {"callers see \"∩╗┐\" before it on both pages, \"∩╗┐THE BOARD\""},
       "TOTALS.BBS",
       "\xEF\xBB\xBFTHE BOARD"},
      {{"utf8-board-name",
        [](const std::string& dir) {
          // C3 89 is É in UTF-8, but code page 437 shows the bytes as ├ and ë, hence the two
          // phrases expected.
          WriteConfig(dir, {"CAF\xC3\x89", "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"});
        },
        kNode3, "warning: line 1 (board name) holds bytes above 127", 1},
       {"callers see in code page 437 as \"CAF├ë\"", "UTF-8 for \"CAFÉ\""},
       "TOTALS.BBS",
       "CAF\xC3\x89"},
      {{"short-node-info",
        [](const std::string& dir) { fs::resize_file(dir + "/host/NODEINFO.DAT", 49); }, kNode3,
        "warning: \"host/NODEINFO.DAT\" is 49 bytes, shorter than the 244-byte record", 1},
       {"files in all 250, messages in all 0, calls in the period 0"},
       nullptr,
       ""},
      {{"short-host-config",
        [](const std::string& dir) {
          // Cutting the record at 100 bytes loses the directory at offset 231, which then reads as
          // empty, so NODEINFO.DAT is taken from the current directory. The one placed there
          // counts 777 calls and the one in host/ 12345, so 777 on the page proves which was read.
          fs::resize_file(dir + "/host/MAKEWILD.DAT", 100);
          HostStatistics stats = WorkedExampleStatistics();
          stats.total_calls = 777;
          WriteWholeFile(dir + "/NODEINFO.DAT", MakeHostStatsRecord(stats));
        },
        kNode3, "warning: \"host/MAKEWILD.DAT\" is 100 bytes, shorter than the 5379-byte record",
        1},
       {"the NODEINFO.DAT directory at offset 231 among them, which reads as \"\""},
       "TOTALS.BBS",
       "777"},
      {{"node-with-leading-space",
        [](const std::string& dir) {
          // The value is filled up with zeros on the left to three characters, spaces counting: "
          // 3" becomes "0 3", and "3 " in the next case becomes "03 ". This log exists, so the run
          // succeeds on the wrong file.
          WriteWholeFile(dir + "/logs/ACTIVITY.0 3", MakeActivityLog({false}));
        },
        {{"WCNODEID", " 3"}, {"QUORVELN_DRIVE_C", ""}},
        "warning: WCNODEID holds spaces",
        1},
       {"reads the log \"logs/ACTIVITY.0 3\"", "not ACTIVITY.003"},
       "QUORVELN.SCN",
       "logs/ACTIVITY.0 3"},
      {{"node-with-trailing-space",
        nullptr,
        {{"WCNODEID", "3 "}, {"QUORVELN_DRIVE_C", ""}},
        "warning: WCNODEID holds spaces",
        1},
       {"\"logs/ACTIVITY.03 \" (here logs/ACTIVITY.03)", "not ACTIVITY.003"},
       "QUORVELN.ERR",
       "Error reading logs/ACTIVITY.03 ."},
      {{"error-log-a-directory",
        [](const std::string& dir) {
          fs::create_directory(dir + "/QUORVELN.ERR");
          fs::remove(dir + "/logs/ACTIVITY.003");
        },
        kNode3, "warning: the run would log \"Error reading logs/ACTIVITY.003.\"", 1},
       {"cannot write QUORVELN.ERR (it is a directory", "run-time error 5 instead"},
       nullptr,
       ""},
      {{"error-log-read-only",
        [](const std::string& dir) {
          WriteWholeFile(dir + "/QUORVELN.ERR", "");
          fs::permissions(dir + "/QUORVELN.ERR", fs::perms::owner_read | fs::perms::group_read);
          fs::remove(dir + "/logs/ACTIVITY.003");
        },
        kNode3, "warning: the run would log \"Error reading logs/ACTIVITY.003.\"", 1},
       {"cannot write QUORVELN.ERR (it is read-only", "run-time error 5 instead"},
       nullptr,
       ""},
      {{"temporary-read-only",
        [](const std::string& dir) {
          // The new tally record is written to QUORVELN.TMP before it replaces QUORVELN.DAT, so a
          // file there that cannot be written stops the update.
          WriteWholeFile(dir + "/QUORVELN.TMP", "");
          fs::permissions(dir + "/QUORVELN.TMP", fs::perms::owner_read | fs::perms::group_read);
        },
        kNode3, "warning: QUORVELN.TMP is a read-only file", 1},
       {},
       nullptr,
       ""},
      {{"display-file-without-name",
        [](const std::string& dir) {
          // Five lines leave display file 2 without a name. The line sought is the verdict itself,
          // which also exercises the "()" replacement in VerdictOfTheRun.
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS"});
        },
        kNode3, "verdict: a run here would stop with run-time error 2", 1},
       {"(a file with no name"},
       nullptr,
       ""},
      {{"temporary-a-directory",
        [](const std::string& dir) { fs::create_directory(dir + "/QUORVELN.TMP"); }, kNode3,
        "warning: QUORVELN.TMP is a directory, which the run cannot write its new record over", 1},
       {},
       nullptr,
       ""},
      {{"display-file-is-the-configuration",
        [](const std::string& dir) {
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "QUORVELN.CFG", "P.BBS"});
        },
        kNode3, "warning: display file 1, \"QUORVELN.CFG\", is the run's configuration", 1},
       {"every run writes its page over the configuration"},
       "QUORVELN.CFG",
       "System Statistics"},
      {{"display-file-is-the-tally",
        [](const std::string& dir) {
          // Names are matched without regard to case, so "quorveln.dat" finds the existing
          // QUORVELN.DAT, and the period page ends up in place of the tally.
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "T.BBS", "quorveln.dat"});
        },
        kNode3, "warning: display file 2, \"QUORVELN.DAT\", is the run's tally", 1},
       {"the month's count, which starts again at every run"},
       "QUORVELN.DAT",
       "Daily statistics"},
      {{"display-file-is-the-log",
        [](const std::string& dir) {
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "LOGS/ACTIVITY.003", "P.BBS"});
        },
        kNode3, "warning: display file 1, \"LOGS/ACTIVITY.003\", is the run's activity log", 1},
       {},
       "logs/ACTIVITY.003",
       "System Statistics"},
      {{"two-spellings-of-one-display-file",
        [](const std::string& dir) {
          // Backslashes and the leading ".\" lead to the same file. The period page is written
          // second, so "Daily statistics" is what remains in it.
          fs::create_directory(dir + "/DISP");
          WriteConfig(dir,
                      {"THE BOARD", "Daily", "host/", "logs/", "DISP/T.BBS", ".\\DISP\\T.BBS"});
        },
        kNode3, "warning: display file 2, \".\\DISP\\T.BBS\", is display file 1", 1},
       {"spelled another way", "callers never see the totals"},
       "DISP/T.BBS",
       "Daily statistics"},
      {{"display-path-with-a-trailing-space",
        [](const std::string& dir) {
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "T.BBS", "T.BBS "});
        },
        kNode3, "warning: display file 2, \"T.BBS \", is display file 1", 1},
       {},
       nullptr,
       ""},
      {{"period-none-with-a-space",
        [](const std::string& dir) {
          // The trailing space keeps this from counting as NONE, so the period page is written
          // after all. Its title joins "NONE " and " statistics", which gives the two spaces
          // looked for.
          WriteConfig(dir, {"THE BOARD", "NONE ", "host/", "logs/", "T.BBS", "P.BBS"});
        },
        kNode3, "warning: line 2 (period name) is \"NONE \", NONE with spaces", 1},
       {"titled \"NONE  statistics\""},
       "P.BBS",
       "NONE  statistics"},
      {{"tab-in-a-display-path",
        [](const std::string& dir) {
          // The tab is kept as part of the name, so the page lands in a file whose name ends in
          // one.
          WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "T.BBS\t", "P.BBS"});
        },
        kNode3, "warning: line 5 (display file 1) holds the control character <09>", 1},
       {},
       "T.BBS\t",
       "System Statistics"},
      {{"colour-file-unreadable",
        [](const std::string& dir) { fs::create_directory(dir + "/QuorVeln.CLR"); }, kNode3,
        "warning: QuorVeln.CLR cannot be read", 1},
       {"the default colours"},
       nullptr,
       ""},
      {{"negative-totals",
        [](const std::string& dir) {
          HostStatistics stats = WorkedExampleStatistics();
          stats.total_users = -5;
          WriteWholeFile(dir + "/host/NODEINFO.DAT", MakeHostStatsRecord(stats));
        },
        kNode3, "warning: \"host/NODEINFO.DAT\" holds negative figures", 1},
       {"users in all -5"},
       nullptr,
       ""},
      {{"no-directory-for-node-info",
        [](const std::string& dir) {
          // An empty directory means the current one, so the statistics are placed there as well
          // and the run has a file to read.
          WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord(""));
          WriteWholeFile(dir + "/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
        },
        kNode3, "warning: \"host/MAKEWILD.DAT\" gives no directory for NODEINFO.DAT", 1},
       {},
       nullptr,
       ""},
      // SET WCNODEID = 3 names a variable "WCNODEID ": the run counts as node 001, whose log
      // is there too.
      {{"node-name-with-space",
        [](const std::string& dir) {
          WriteWholeFile(dir + "/logs/ACTIVITY.001", MakeActivityLog({true}));
        },
        {{"WCNODEID ", " 3"}, {"QUORVELN_DRIVE_C", ""}},
        "warning: \"WCNODEID \" is set to \" 3\", a name with a space at its end",
        1},
       {"counts as node 001", "SET WCNODEID=n"},
       "QUORVELN.SCN",
       "logs/ACTIVITY.001"},
      // Small letters are copied into the codes as they stand.
      {{"colours-small-letters",
        [](const std::string& dir) { WriteColors(dir, "1\r\nc\r\n7\r\n9\r\n3\r\n4\r\ne\r\n"); },
        kNode3, "warning: QuorVeln.CLR writes the frame and bar text colours in a small letter", 0},
       {"the pages carry @1c@ and @4e@ as written", "shows callers the code as text"},
       "TOTALS.BBS",
       "@1c@"},
      // A run waits for a lock directory left standing.
      {{"standing-lock-directory",
        [](const std::string& dir) { fs::create_directory(dir + "/QUORVELN.LCD"); }, kNode3,
        "warning: the lock directory QUORVELN.LCD stands", 0},
       {"every run may wait a minute for it", "RD QUORVELN.LCD"},
       nullptr,
       ""},
      {{"leftover-temporary",
        [](const std::string& dir) { WriteWholeFile(dir + "/QUORVELN.TMP", "\x01"); }, kNode3,
        "note: QUORVELN.TMP is left over beside QUORVELN.DAT", 0},
       {"harmless"},
       "QUORVELN.DAT",
       MakeTallyRecord(7, CurrentMonth())},
  };
  for (const BulletinCase& c : cases) {
    SCOPED_TRACE(c.host.name);
    std::vector<std::string> lines = CheckAndRun(c.host);
    int naming = 0;
    for (const std::string& line : lines) {
      if (line.rfind(c.host.fault_line, 0) != 0) continue;
      // all_of is true for an empty list, so cases without phrases pass on the start of the line
      // alone.
      bool all = std::all_of(c.phrases.begin(), c.phrases.end(), [&](const std::string& phrase) {
        return line.find(phrase) != std::string::npos;
      });
      naming += all ? 1 : 0;
    }
    EXPECT_EQ(naming, 1) << ::testing::PrintToString(lines);
    if (c.ran_file != nullptr) {
      // Built the same way as the second directory in CheckAndRun; the "-ran" ending must be
      // changed in both places together.
      std::string ran = temp_.path + "/" + c.host.name + "-ran/" + c.ran_file;
      EXPECT_NE(ReadWholeFile(ran).find(c.ran_holds), std::string::npos) << ran;
    }
  }
}

// On these hosts fault_line holds no fault but a statement the check must make once, and the exit
// code is 0 throughout. Among them are a host on which a run has already taken place and one whose
// tally exists only as QUORVELN.TMP, from which the six must still be read.
TEST_F(CheckHostTest, ARightHostWouldSucceedAsTheRunThenDoes) {
  const CheckCase cases[] = {
      {"both-pages", nullptr, kNode3, "tally: this run would make it 7 new users in month", 0},
      {"period-off",
       [](const std::string& dir) {
         // In small letters, to show that the word turns the period page off in either case.
         WriteConfig(dir, {"THE BOARD", "none", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"});
       },
       kNode3, "display file 2: not written, the period page being off", 0},
      {"one-file",
       [](const std::string& dir) {
         // Paths that differ only in case count as one display file and draw no warning, unlike
         // the two spellings of DISP/T.BBS above.
         WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", "stats.bbs", "STATS.BBS"});
       },
       kNode3, "display file 2: the same path as display file 1", 0},
      {"run-again-after-a-new-user",
       [](const std::string& dir) { (void)RunProgram(QUORVELN_BINARY, {}, dir, kNode3); }, kNode3,
       "note: the log has not grown since this node's last run, and its last call was a new "
       "user's",
       0},
      {"interrupted-replace",
       [](const std::string& dir) { fs::rename(dir + "/QUORVELN.DAT", dir + "/QUORVELN.TMP"); },
       kNode3, "  stored: 6 new users in month", 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = CheckAndRun(c);
    int naming = 0;
    for (const std::string& line : lines) naming += line.rfind(c.fault_line, 0) == 0 ? 1 : 0;
    EXPECT_EQ(naming, 1) << ::testing::PrintToString(lines);
  }
  // The tally the check predicted is the one the run wrote.
  EXPECT_EQ(ReadWholeFile(temp_.path + "/both-pages-ran/QUORVELN.DAT"),
            MakeTallyRecord(7, CurrentMonth()));
}

}  // namespace

}  // namespace quorveln
