// Hostile input, end to end: garbage, NUL bytes, lines of tens of megabytes without a line end
// and a lone Ctrl-Z in every text input; damaged host records; display paths that are a
// directory, a device, empty or followed by spaces. Each case runs the built program on a host
// whose last caller was new (the tally goes from 6 to 7) and checks the way the run ended, the
// tally and the display files.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <random>
#include <regex>

#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

constexpr size_t kHugeLine = 24 * 1024 * 1024;

std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string Nuls(size_t size) { return std::string(size, '\0'); }

std::string ConfigFor(const std::string& path1, const std::string& path2,
                      const std::string& name = "THE BOARD") {
  return CrLfLines({name, "Daily", "host/", "logs/", path1, path2});
}

void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
  WriteWholeFile(dir + "/" + name, bytes);
}

void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/stats");
  fs::create_directories(dir + "/logs");
  Write(dir, "host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
  Write(dir, "stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  Write(dir, "logs/ACTIVITY.003", MakeActivityLog({false, true}));
  Write(dir, "QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  Write(dir, "QUORVELN.CFG", ConfigFor("TOTALS.BBS", "PERIOD.BBS"));
}

BoundedRun RunIn(const std::string& dir) {
  BoundedRunOptions options;
  options.environment = {{"WCNODEID", "3"}};
  options.timeout_seconds = 120;
  return RunBoundedProgram(QUORVELN_BINARY, dir, options);
}

// Whether a file is a display page as the program writes it: it starts with the heading's codes
// and ends with the pause.
bool IsPage(const std::string& dir, const std::string& name) {
  std::string path = dir + "/" + name;
  if (!fs::is_regular_file(path)) return false;
  std::string bytes = ReadWholeFile(path);
  return bytes.rfind("@CLS@@NOPAUSE@", 0) == 0 && bytes.size() >= 11 &&
         bytes.compare(bytes.size() - 11, 11, "\r\n@PAUSE@\r\n") == 0;
}

enum class Pages { kNone, kTotalsOnly, kBoth };

struct HostileCase {
  const char* name;
  void (*prepare)(const std::string& dir);
  int exit_code;
  const char* message;  // regular expression for the logged message; null: nothing logged
  bool tally_updated;
  Pages pages;                                      // of TOTALS.BBS and PERIOD.BBS
  void (*check)(const std::string& dir) = nullptr;  // more checks of the case
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Returns the message of the log's only entry; the message may contain any byte.
std::optional<std::string> LoggedMessage(const std::string& dir) {
  std::string path = dir + "/QUORVELN.ERR";
  if (!fs::exists(path)) return std::nullopt;
  static const std::regex kEntry(
      "[A-Z][a-z]{2}  [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} - [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"
      "     \\* ([\\s\\S]*)\r\n-{80}\r\n");
  std::string log = ReadWholeFile(path);
  std::smatch match;
  if (!std::regex_match(log, match, kEntry)) return "(not one entry) " + log;
  return match[1].str();
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  ScopedTempDir temp_;
};

TEST_P(HostileInputTest, TakesItsRoadAndKeepsTheRest) {
  const HostileCase& c = GetParam();
  std::string dir = temp_.path + "/host";
  LayOutHost(dir);
  c.prepare(dir);
  BoundedRun run = RunIn(dir);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.result.signal, 0);
  EXPECT_EQ(SanitizerReport(run.result.standard_error), "");
  EXPECT_EQ(run.result.exit_code, c.exit_code) << run.result.standard_error;

  std::optional<std::string> message = LoggedMessage(dir);
  if (c.message == nullptr) {
    EXPECT_FALSE(message.has_value()) << *message;
  } else {
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(std::regex_match(*message, std::regex(c.message))) << *message;
  }
  EXPECT_EQ(ReadWholeFile(dir + "/QUORVELN.DAT"),
            MakeTallyRecord(c.tally_updated ? 7 : 6, CurrentMonth()));
  EXPECT_EQ(IsPage(dir, "TOTALS.BBS"), c.pages != Pages::kNone);
  EXPECT_EQ(IsPage(dir, "PERIOD.BBS"), c.pages == Pages::kBoth);
  if (c.check != nullptr) c.check(dir);
}

// --- The configuration file --------------------------------------------------------------------

// A host directory read from garbage points to no MAKEWILD.DAT.
const char* const kNoHostConfig = "[\\s\\S]*MAKEWILD\\.DAT not found\\.";
const char* const kNoHostConfigHere = "MAKEWILD\\.DAT not found\\.";

void ConfigGarbage(const std::string& dir) { Write(dir, "QUORVELN.CFG", Garbage(4096, 1)); }
void ConfigNuls(const std::string& dir) { Write(dir, "QUORVELN.CFG", Nuls(4096)); }
void ConfigCtrlZFirst(const std::string& dir) {
  Write(dir, "QUORVELN.CFG", "\x1A" + ConfigFor("TOTALS.BBS", "PERIOD.BBS"));
}
void ConfigHugeLineWithoutEnd(const std::string& dir) {
  Write(dir, "QUORVELN.CFG", std::string(kHugeLine, 'A'));
}
// The board name's line goes on for megabytes; the next line is still line 2.
void ConfigHugeFirstLine(const std::string& dir) {
  Write(dir, "QUORVELN.CFG",
        "THE BOARD" + std::string(kHugeLine, 'x') + "\r\n" +
            ConfigFor("TOTALS.BBS", "PERIOD.BBS").substr(11));
}
void CheckLongBoardName(const std::string& dir) {
  // The name is cut at 50, and the heading drops the last character of a 50-character name.
  EXPECT_NE(ReadWholeFile(dir + "/TOTALS.BBS").find("THE BOARD" + std::string(40, 'x') + "@"),
            std::string::npos);
}
// A NUL in a directory ends the name DOS is given there, so the directory is not mistaken for
// the file.
void ConfigNulInHostDir(const std::string& dir) {
  Write(dir, "QUORVELN.CFG",
        CrLfLines({"THE BOARD", "Daily", std::string("host/\0/", 7), "logs/", "T.BBS", "P.BBS"}));
}
void ConfigNulInBoardName(const std::string& dir) {
  Write(dir, "QUORVELN.CFG",
        CrLfLines(
            {std::string("THE\0BOARD", 9), "Daily", "host/", "logs/", "TOTALS.BBS", "PERIOD.BBS"}));
}
void CheckNulInBoardName(const std::string& dir) {
  EXPECT_NE(ReadWholeFile(dir + "/TOTALS.BBS").find(std::string(" THE\0BOARD ", 11)),
            std::string::npos);
}

// --- The colour file ---------------------------------------------------------------------------

void ColourGarbage(const std::string& dir) { Write(dir, "QuorVeln.CLR", Garbage(4096, 2)); }
void ColourNuls(const std::string& dir) { Write(dir, "QuorVeln.CLR", Nuls(4096)); }
void ColourHugeFirstLine(const std::string& dir) {
  Write(dir, "QuorVeln.CLR",
        "1" + std::string(kHugeLine, 'x') + "\r\n" + CrLfLines({"C", "7", "9", "3", "4", "E"}));
}
void CheckBackgroundOne(const std::string& dir) {
  EXPECT_NE(ReadWholeFile(dir + "/TOTALS.BBS").find("@1C@"), std::string::npos);
}
// Every slot gets Ctrl-Z, which then appears in the colour codes of the pages.
void ColourCtrlZ(const std::string& dir) { Write(dir, "QuorVeln.CLR", "\x1A"); }
void CheckCtrlZCodes(const std::string& dir) {
  EXPECT_NE(ReadWholeFile(dir + "/TOTALS.BBS").find("@\x1A\x1A@"), std::string::npos);
}
// A name this long makes the last 128-byte block of the totals page begin inside the frame's
// last colour code.
const std::string kLongName = "THE BOARD" + std::string(39, 'X');
void ColourCtrlZOneFile(const std::string& dir) {
  ColourCtrlZ(dir);
  Write(dir, "QUORVELN.CFG", ConfigFor("STATS.BBS", "STATS.BBS", kLongName));
}
// The Ctrl-Z codes in the last block of the totals page mark its end for the append, so the
// period page starts at the first of them: the file is what a run with two files writes, joined
// at that point.
void CheckAppendAfterCtrlZ(const std::string& dir) {
  std::string reference = dir + "/reference";
  LayOutHost(reference);
  ColourCtrlZ(reference);
  Write(reference, "QUORVELN.CFG", ConfigFor("TOTALS.BBS", "PERIOD.BBS", kLongName));
  ASSERT_EQ(RunIn(reference).result.exit_code, 0);
  std::string totals = ReadWholeFile(reference + "/TOTALS.BBS");
  std::string period = ReadWholeFile(reference + "/PERIOD.BBS");
  size_t block = (totals.size() - 1) / 128 * 128;
  size_t mark = totals.find('\x1A', block);
  ASSERT_NE(mark, std::string::npos);
  EXPECT_TRUE(ReadWholeFile(dir + "/STATS.BBS") == totals.substr(0, mark) + period);
}

// --- The activity log --------------------------------------------------------------------------

void ActivityGarbage(const std::string& dir) {
  Write(dir, "logs/ACTIVITY.003", Garbage(200000, 3));
}
void ActivityNuls(const std::string& dir) { Write(dir, "logs/ACTIVITY.003", Nuls(200000)); }
void ActivityHugeLineWithoutEnd(const std::string& dir) {
  Write(dir, "logs/ACTIVITY.003", std::string(kHugeLine, 'x'));
}
// The new user's call, then a single line of megabytes; the last marker is still the new
// user's.
void ActivityHugeLineAfterNewUser(const std::string& dir) {
  Write(dir, "logs/ACTIVITY.003", MakeActivityLog({true}) + std::string(kHugeLine, 'x'));
}
void ActivityCtrlZFirst(const std::string& dir) {
  Write(dir, "logs/ACTIVITY.003", "\x1A" + MakeActivityLog({true}));
}

// --- The host's records ------------------------------------------------------------------------

void HostConfigLength255(const std::string& dir, char fill) {
  std::string record = MakeHostConfigRecord("");
  record[231] = '\xFF';
  std::fill(record.begin() + 232, record.begin() + 232 + 255, fill);
  Write(dir, "host/MAKEWILD.DAT", record);
}
void HostConfigLength255Letters(const std::string& dir) { HostConfigLength255(dir, 'X'); }
void HostConfigLength255Nuls(const std::string& dir) { HostConfigLength255(dir, '\0'); }
void HostConfigGarbage(const std::string& dir) {
  Write(dir, "host/MAKEWILD.DAT", Garbage(5379, 4));
}

void HostStats(const std::string& dir, const HostStatistics& stats) {
  Write(dir, "stats/NODEINFO.DAT", MakeHostStatsRecord(stats));
}
void NegativeTotals(const std::string& dir) {
  HostStatistics stats = WorkedExampleStatistics();
  stats.total_calls = INT32_MIN;
  stats.total_users = -1;
  stats.total_files = -9999999;
  stats.total_msgs = -10000000;
  HostStats(dir, stats);
}
void TotalOfTenMillion(const std::string& dir) {
  HostStatistics stats = WorkedExampleStatistics();
  stats.total_msgs = 10000000;
  HostStats(dir, stats);
}
void LargestTotal(const std::string& dir) {
  HostStatistics stats = WorkedExampleStatistics();
  stats.total_calls = INT32_MAX;
  HostStats(dir, stats);
}
// Every total is -1 and every period counter is 65535.
void HostStatsAllOnes(const std::string& dir) {
  Write(dir, "stats/NODEINFO.DAT", std::string(244, '\xFF'));
}
// Random bytes whose totals reach ten million (checked when the case is built).
void HostStatsGarbage(const std::string& dir) {
  std::string record = Garbage(244, 5);
  bool out_of_range = false;
  for (size_t offset = 39; offset < 55; offset += 4) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
      value |= static_cast<uint32_t>(static_cast<uint8_t>(record[offset + i])) << (8 * i);
    }
    out_of_range = out_of_range || static_cast<int32_t>(value) >= 10000000;
  }
  EXPECT_TRUE(out_of_range) << "the seed no longer gives a total out of range";
  Write(dir, "stats/NODEINFO.DAT", record);
}

// --- Display paths -----------------------------------------------------------------------------

void Paths(const std::string& dir, const std::string& path1, const std::string& path2) {
  Write(dir, "QUORVELN.CFG", ConfigFor(path1, path2));
}
void TotalsPathIsADirectory(const std::string& dir) { Paths(dir, "logs", "PERIOD.BBS"); }
void PeriodPathIsADirectory(const std::string& dir) { Paths(dir, "TOTALS.BBS", "logs"); }
void CheckDirectoryKept(const std::string& dir) {
  EXPECT_TRUE(fs::is_regular_file(dir + "/logs/ACTIVITY.003"));
}
void PathsAreADevice(const std::string& dir) { Paths(dir, "/dev/null", "/dev/null"); }
void TotalsPathEmpty(const std::string& dir) { Paths(dir, "", "PERIOD.BBS"); }
void PeriodPathEmpty(const std::string& dir) { Paths(dir, "TOTALS.BBS", ""); }
// DOS drops trailing spaces from a name, so the host reads the file without them.
void TotalsPathTrailingSpaces(const std::string& dir) { Paths(dir, "TOTALS.BBS   ", "PERIOD.BBS"); }
void CheckNoSpacedName(const std::string& dir) { EXPECT_FALSE(fs::exists(dir + "/TOTALS.BBS   ")); }
// Two texts naming one file count as two paths, so the period page overwrites the totals page.
void PathsDifferInTrailingSpaces(const std::string& dir) {
  Paths(dir, "TOTALS.BBS", "TOTALS.BBS ");
}
void CheckPeriodOverTotals(const std::string& dir) {
  std::string bytes = ReadWholeFile(dir + "/TOTALS.BBS");
  EXPECT_NE(bytes.find(" Daily statistics "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir + "/TOTALS.BBS "));
}

const char* const kOutOfRange = "Statistics out of range \\(greater than 9,999,999\\)\\.";
const char* const kCannotCreate = "Can't create display file specified in configuration file\\.";

INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileInputTest,
    ::testing::Values(
        HostileCase{"ConfigGarbage", ConfigGarbage, 0, kNoHostConfig, false, Pages::kNone},
        HostileCase{"ConfigNuls", ConfigNuls, 0, kNoHostConfigHere, false, Pages::kNone},
        HostileCase{"ConfigCtrlZFirst", ConfigCtrlZFirst, 0, kNoHostConfigHere, false,
                    Pages::kNone},
        HostileCase{"ConfigHugeLineWithoutEnd", ConfigHugeLineWithoutEnd, 0, kNoHostConfigHere,
                    false, Pages::kNone},
        HostileCase{"ConfigHugeFirstLine", ConfigHugeFirstLine, 0, nullptr, true, Pages::kBoth,
                    CheckLongBoardName},
        HostileCase{"ConfigNulInHostDir", ConfigNulInHostDir, 0,
                    "host/\\x00/MAKEWILD\\.DAT not found\\.", false, Pages::kNone},
        HostileCase{"ConfigNulInBoardName", ConfigNulInBoardName, 0, nullptr, true, Pages::kBoth,
                    CheckNulInBoardName},
        HostileCase{"ColourGarbage", ColourGarbage, 0, nullptr, true, Pages::kBoth},
        HostileCase{"ColourNuls", ColourNuls, 0, nullptr, true, Pages::kBoth},
        HostileCase{"ColourHugeFirstLine", ColourHugeFirstLine, 0, nullptr, true, Pages::kBoth,
                    CheckBackgroundOne},
        HostileCase{"ColourCtrlZFirst", ColourCtrlZ, 0, nullptr, true, Pages::kBoth,
                    CheckCtrlZCodes},
        HostileCase{"ColourCtrlZFirstOneFile", ColourCtrlZOneFile, 0, nullptr, true, Pages::kNone,
                    CheckAppendAfterCtrlZ},
        HostileCase{"ActivityGarbage", ActivityGarbage, 0, nullptr, false, Pages::kBoth},
        HostileCase{"ActivityNuls", ActivityNuls, 0, nullptr, false, Pages::kBoth},
        HostileCase{"ActivityHugeLineWithoutEnd", ActivityHugeLineWithoutEnd, 0, nullptr, false,
                    Pages::kBoth},
        HostileCase{"ActivityHugeLineAfterNewUser", ActivityHugeLineAfterNewUser, 0, nullptr, true,
                    Pages::kBoth},
        HostileCase{"ActivityCtrlZFirst", ActivityCtrlZFirst, 0, nullptr, false, Pages::kBoth},
        // The message contains the prefix and the first 248 characters of the 255-byte
        // directory.
        HostileCase{"HostConfigLength255Letters", HostConfigLength255Letters, 0, "X{248}", false,
                    Pages::kNone},
        HostileCase{"HostConfigLength255Nuls", HostConfigLength255Nuls, 0, "\\x00{248}", false,
                    Pages::kNone},
        HostileCase{"HostConfigGarbage", HostConfigGarbage, 0,
                    "[\\s\\S]*NODEINFO\\.DAT not found\\.|[\\s\\S]{248}", false, Pages::kNone},
        HostileCase{"NegativeTotals", NegativeTotals, 0, nullptr, true, Pages::kBoth},
        HostileCase{"TotalOfTenMillion", TotalOfTenMillion, 0, kOutOfRange, true, Pages::kNone},
        HostileCase{"LargestTotal", LargestTotal, 0, kOutOfRange, true, Pages::kNone},
        HostileCase{"HostStatsAllOnes", HostStatsAllOnes, 0, nullptr, true, Pages::kBoth},
        HostileCase{"HostStatsGarbage", HostStatsGarbage, 0, kOutOfRange, true, Pages::kNone},
        HostileCase{"TotalsPathIsADirectory", TotalsPathIsADirectory, 0, kCannotCreate, true,
                    Pages::kNone, CheckDirectoryKept},
        HostileCase{"PeriodPathIsADirectory", PeriodPathIsADirectory, 5, nullptr, true,
                    Pages::kTotalsOnly, CheckDirectoryKept},
        // A device is refused at once, like a directory.
        HostileCase{"PathsAreADevice", PathsAreADevice, 0, kCannotCreate, true, Pages::kNone},
        HostileCase{"TotalsPathEmpty", TotalsPathEmpty, 0, kCannotCreate, true, Pages::kNone},
        HostileCase{"PeriodPathEmpty", PeriodPathEmpty, 2, nullptr, true, Pages::kTotalsOnly},
        HostileCase{"TotalsPathTrailingSpaces", TotalsPathTrailingSpaces, 0, nullptr, true,
                    Pages::kBoth, CheckNoSpacedName},
        HostileCase{"PathsDifferInTrailingSpaces", PathsDifferInTrailingSpaces, 0, nullptr, true,
                    Pages::kTotalsOnly, CheckPeriodOverTotals}),
    [](const ::testing::TestParamInfo<HostileCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace

}  // namespace quorveln
