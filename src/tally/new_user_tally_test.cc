#include "tally/new_user_tally.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"
#include "platform/environment.h"
#include "testing/dos_faults.h"
#include "testing/fake_dos.h"
#include "testing/run_program.h"
#include "testing/test_environment.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

constexpr uint16_t kJanuary = 1;
constexpr uint16_t kDecember = 12;

std::string TallyBytes(uint16_t count, uint16_t month) {
  return {static_cast<char>(count & 0xFF), static_cast<char>(count >> 8),
          static_cast<char>(month & 0xFF), static_cast<char>(month >> 8)};
}

const std::string kSettings = "      * 8 Databits, no parity, 1 stop bit";
const std::string kNewUser = "      * New user application completed";
const std::string kOther = "      * Logged off";

// A new user's call as the host logs it, and a known user's call.
std::string NewUserCall() { return CrLfLines({kSettings, kNewUser, kOther}); }
std::string KnownUserCall() { return CrLfLines({kSettings, kOther}); }

void ExpectRunTimeError(const RunFailure& failure, uint16_t status, const std::string& file) {
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  EXPECT_EQ(failure.status, status);
  EXPECT_EQ(failure.file(), file);
}

// Returns the count a run would start from: QUORVELN.DAT, or, if that is missing, a QUORVELN.TMP
// with a whole record; nullopt if there is neither.
std::optional<std::string> StoredTally(const std::map<std::string, std::string>& files) {
  auto dat = files.find("QUORVELN.DAT");
  if (dat != files.end()) return dat->second;
  auto tmp = files.find("QUORVELN.TMP");
  if (tmp != files.end() && tmp->second.size() >= 4) return tmp->second.substr(0, 4);
  return std::nullopt;
}

std::map<std::string, std::string> TallyFilesOnDisk() {
  std::map<std::string, std::string> files;
  for (const char* name : {"QUORVELN.DAT", "QUORVELN.TMP"}) {
    if (FileExists(name)) files[name] = ReadWholeFile(name);
  }
  return files;
}

class NewUserTallyTest : public ::testing::Test {
 protected:
  ScopedEnvironment environment_{EnvironmentMap{}};  // WCNODEID not set: node 001
  ScopedFixedClock clock_{{2025, kJanuary, 4, 6}, {9, 5, 3}};
  ScopedTempDir dir_;
};

struct TallyCase {
  const char* name;
  std::optional<std::string> stored;  // QUORVELN.DAT before the run
  std::string log;
  uint16_t count;  // the count the update gives
};

TEST_F(NewUserTallyTest, CountsTheMonthsNewUsersInOneRecord) {
  const TallyCase cases[] = {
      {"no tally, new caller", std::nullopt, NewUserCall(), 1},
      {"no tally, known caller", std::nullopt, KnownUserCall(), 0},
      // The record has no year, so a January count from a year ago still continues.
      {"same month goes on", TallyBytes(5, kJanuary), NewUserCall(), 6},
      {"same month, known caller", TallyBytes(5, kJanuary), KnownUserCall(), 5},
      {"other month starts afresh", TallyBytes(9, kDecember), NewUserCall(), 1},
      {"other month, known caller", TallyBytes(9, kDecember), KnownUserCall(), 0},
      {"only the first record counts", TallyBytes(3, kJanuary) + TallyBytes(40, kJanuary),
       NewUserCall(), 4},
      {"the top is kept, not wrapped", TallyBytes(65535, kJanuary), NewUserCall(), 65535},
  };
  for (const TallyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir case_dir;
    if (c.stored) WriteWholeFile("QUORVELN.DAT", *c.stored);
    WriteWholeFile("ACTIVITY.001", c.log);
    uint16_t count = 77;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), TallyBytes(c.count, kJanuary));
    EXPECT_FALSE(FileExists("QUORVELN.TMP"));
  }
}

TEST_F(NewUserTallyTest, RunsInARowCountEachNewCaller) {
  WriteWholeFile("ACTIVITY.001", NewUserCall());
  uint16_t count = 0;
  for (int run = 0; run < 3; ++run)
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  EXPECT_EQ(count, 3);
  WriteWholeFile("ACTIVITY.001", NewUserCall() + KnownUserCall());
  EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), TallyBytes(3, kJanuary));
}

struct ReplaceLeftCase {
  const char* name;
  std::optional<std::string> stored;  // QUORVELN.DAT before the run
  std::string temp;                   // QUORVELN.TMP before the run
  std::string log;
  uint16_t count;
};

// A run that stopped between removing QUORVELN.DAT and the rename left the count only in
// QUORVELN.TMP; the next run renames it into place before counting. A temporary next to the
// tally, or one cut short, holds no count of its own.
TEST_F(NewUserTallyTest, AReplaceStoppedHalfwayIsFinishedFirst) {
  const ReplaceLeftCase cases[] = {
      {"stopped after the remove", std::nullopt, TallyBytes(6, kJanuary), KnownUserCall(), 6},
      {"stopped after the remove, new caller", std::nullopt, TallyBytes(6, kJanuary), NewUserCall(),
       7},
      {"stopped after the remove, another month", std::nullopt, TallyBytes(6, kDecember),
       NewUserCall(), 1},
      {"temporary cut short", std::nullopt, "\x06", NewUserCall(), 1},
      {"temporary empty", std::nullopt, "", KnownUserCall(), 0},
      {"temporary beside the tally", TallyBytes(5, kJanuary), TallyBytes(9, kJanuary),
       NewUserCall(), 6},
  };
  for (const ReplaceLeftCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir case_dir;
    if (c.stored) WriteWholeFile("QUORVELN.DAT", *c.stored);
    WriteWholeFile("QUORVELN.TMP", c.temp);
    WriteWholeFile("ACTIVITY.001", c.log);
    uint16_t count = 77;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), TallyBytes(c.count, kJanuary));
    EXPECT_FALSE(FileExists("QUORVELN.TMP"));
  }
}

// The run stops before it scans anything: the rename that would finish the replace fails, and
// the only copy of the count stays where it is.
TEST_F(NewUserTallyTest, AFailedRenameKeepsTheOnlyCopy) {
  WriteWholeFile("QUORVELN.TMP", TallyBytes(6, kJanuary));
  WriteWholeFile("ACTIVITY.001", NewUserCall());
  DosCalls calls = NativeDosCalls();
  calls.rename = [](const char*, const char*) -> DosStatus { return {kDosAccessDenied}; };
  {
    ScopedDosCalls installed(calls);
    uint16_t count = 0;
    ExpectRunTimeError(UpdateNewUserTally("", NodeNumber(), &count), kDosAccessDenied,
                       "QUORVELN.DAT");
  }
  EXPECT_EQ(ReadWholeFile("QUORVELN.TMP"), TallyBytes(6, kJanuary));
  EXPECT_FALSE(FileExists("QUORVELN.DAT"));
}

// A QUORVELN.TMP that cannot be opened, with no QUORVELN.DAT, may be the only copy of the count.
// Nothing overwrites it, and the run still scans first, so a missing log is what it logs.
TEST_F(NewUserTallyTest, ATemporaryThatCannotBeOpenedIsNeverWrittenOver) {
  struct Case {
    const char* name;
    bool log_there;
  };
  for (const Case& c : {Case{"log there", true}, Case{"log missing", false}}) {
    SCOPED_TRACE(c.name);
    ScopedTempDir case_dir;
    std::filesystem::create_directory("QUORVELN.TMP");
    if (c.log_there) WriteWholeFile("ACTIVITY.001", NewUserCall());
    uint16_t count = 0;
    RunFailure failure = UpdateNewUserTally("", NodeNumber(), &count);
    if (c.log_there) {
      ExpectRunTimeError(failure, kDosAccessDenied, "QUORVELN.TMP");
    } else {
      EXPECT_EQ(failure.kind, FailureKind::kLogged);
      EXPECT_EQ(failure.message(), "Error reading ACTIVITY.001.");
    }
    EXPECT_TRUE(std::filesystem::is_directory("QUORVELN.TMP"));
    EXPECT_FALSE(FileExists("QUORVELN.DAT"));
  }
}

struct ScanCase {
  const char* name;
  std::string log;
  uint16_t added;
};

TEST_F(NewUserTallyTest, TheMarkerSeenLastDecides) {
  const std::string z(1, '\x1A');
  const ScanCase cases[] = {
      {"new user after the settings", CrLfLines({kSettings, kNewUser}), 1},
      {"settings after the new user", CrLfLines({kNewUser, kSettings}), 0},
      {"new user without settings", CrLfLines({kOther, kNewUser, kOther}), 1},
      {"neither marker", CrLfLines({kOther, kOther}), 0},
      {"empty log", "", 0},
      {"two calls, the second known", NewUserCall() + KnownUserCall(), 0},
      {"two calls, the second new", KnownUserCall() + NewUserCall(), 1},
      {"exactly the 18 characters", CrLfLines({"      * 8 Databits", "      * New user a"}), 1},
      {"last line without line end", CrLfLines({kSettings}) + kNewUser, 1},
      {"five leading spaces", CrLfLines({kSettings, "     * New user application"}), 0},
      {"seven leading spaces", CrLfLines({kSettings, "       * New user application"}), 0},
      {"other capitals", CrLfLines({kSettings, "      * New User application"}), 0},
      {"settings in other capitals",
       CrLfLines({kNewUser, "      * 8 DataBits, no parity, 1 stop bit"}), 1},
      {"marker cut short", CrLfLines({kSettings, "      * New user"}), 0},
      {"long line before the marker", CrLfLines({kSettings, std::string(300, 'x'), kNewUser}), 1},
      // A lone LF does not end a line, so all of this is one line, starting with the settings
      // marker.
      {"LF line ends", kSettings + "\n" + kNewUser + "\n", 0},
      {"Ctrl-Z ends the scan", CrLfLines({kSettings, kNewUser}) + z + CrLfLines({kSettings}), 1},
      {"Ctrl-Z before the new user", CrLfLines({kSettings}) + z + CrLfLines({kNewUser}), 0},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile("ACTIVITY.001", c.log);
    uint16_t count = 10;
    EXPECT_FALSE(ScanActivityLog("", NodeNumber(), &count).failed());
    EXPECT_EQ(count, 10 + c.added);
  }
}

TEST(PadNodeNumberTest, MakesThreeCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "001"},    {"1", "001"}, {"7", "007"},  {"12", "012"},
      {"123", "123"}, {"A", "00A"}, {" 3", "0 3"},
  };
  for (const auto& [given, padded] : cases) {
    ShortString<3> node_text = PadNodeNumber(MakeShortString<3>(given));
    EXPECT_EQ(node_text.view(), padded) << "given \"" << given << "\"";
  }
}

struct MissingLogCase {
  const char* node;  // WCNODEID, or null when it is not set
  const char* activity_dir;
  const char* message;
};

TEST_F(NewUserTallyTest, MissingLogIsLoggedAndLeavesTheTally) {
  const MissingLogCase cases[] = {
      {nullptr, "", "Error reading ACTIVITY.001."},
      {"", "", "Error reading ACTIVITY.001."},
      {"7", "logs/", "Error reading logs/ACTIVITY.007."},
      {"1234", "C:\\WC\\", "Error reading C:\\WC\\ACTIVITY.123."},
      {"A", "logs", "Error reading logsACTIVITY.00A."},
  };
  for (const MissingLogCase& c : cases) {
    SCOPED_TRACE(c.message);
    ScopedTempDir case_dir;
    WriteWholeFile("QUORVELN.DAT", TallyBytes(5, kJanuary));
    ScopedEnvironment node(c.node != nullptr ? EnvironmentMap{{"WCNODEID", c.node}}
                                             : EnvironmentMap{});
    uint16_t count = 0;
    RunFailure failure = UpdateNewUserTally(c.activity_dir, NodeNumber(), &count);
    EXPECT_EQ(failure.kind, FailureKind::kLogged);
    EXPECT_EQ(failure.message(), c.message);
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), TallyBytes(5, kJanuary));
  }
}

TEST_F(NewUserTallyTest, LogOfTheNamedNodeIsRead) {
  std::filesystem::create_directories("logs");
  WriteWholeFile("logs/ACTIVITY.123", NewUserCall());
  WriteWholeFile("logs/ACTIVITY.001", KnownUserCall());
  ScopedEnvironment node(EnvironmentMap{{"WCNODEID", "1234"}});
  uint16_t count = 0;
  EXPECT_FALSE(UpdateNewUserTally("logs/", NodeNumber(), &count).failed());
  EXPECT_EQ(count, 1);
}

TEST_F(NewUserTallyTest, ShortTallyFileIsTheRunTimeErrorAndStaysAsItWas) {
  for (const std::string& stored :
       {std::string(), std::string("\x05"), std::string("\x05\0\x01", 3)}) {
    SCOPED_TRACE(stored.size());
    ScopedTempDir case_dir;
    WriteWholeFile("QUORVELN.DAT", stored);
    WriteWholeFile("ACTIVITY.001", NewUserCall());
    uint16_t count = 0;
    ExpectRunTimeError(UpdateNewUserTally("", NodeNumber(), &count), kDosDiskRead, "QUORVELN.DAT");
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), stored);
    EXPECT_FALSE(FileExists("QUORVELN.ERR"));
  }
}

// Returns a fault of the nth DOS call of any kind.
DosFault FailingCall(int n) {
  DosFault fault;
  fault.nth = n;
  return fault;
}

TEST_F(NewUserTallyTest, FullDiskLeavesThePreviousTally) {
  WriteWholeFile("QUORVELN.DAT", TallyBytes(5, kJanuary));
  WriteWholeFile("ACTIVITY.001", NewUserCall());
  // Every write after the lock's stamp is short, as on a disk that fills then.
  DosFaults faults;
  FailCallsFrom(faults, DosCall::kWrite, 2, 0);
  faults.planned.back().short_write = true;
  {
    ScopedFaultyDos installed(faults, NativeDosCalls());
    uint16_t count = 0;
    ExpectRunTimeError(UpdateNewUserTally("", NodeNumber(), &count), kDosDiskWrite, "QUORVELN.TMP");
  }
  EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), TallyBytes(5, kJanuary));
  EXPECT_FALSE(FileExists("QUORVELN.TMP"));
}

// A disk that reports writes whole but keeps less (DOSBox on a full host disk loses them at the
// close) keeps the old tally too, and the run ends as on any full disk.
TEST_F(NewUserTallyTest, ADiskThatLosesWritesItTookKeepsThePreviousTally) {
  for (uint64_t kept = 0; kept < kTallyRecordSize; ++kept) {
    SCOPED_TRACE(std::to_string(kept) + " bytes kept");
    FakeDos dos;
    dos.files = {{"QUORVELN.DAT", TallyBytes(5, kJanuary)},
                 {"QUORVELN.LCK", ""},
                 {"ACTIVITY.001", NewUserCall()}};
    dos.disk_free = kept;
    dos.loses_writes_it_cannot_make = true;
    ScopedFakeDos installed(dos);
    uint16_t count = 0;
    ExpectRunTimeError(UpdateNewUserTally("", NodeNumber(), &count), kDosDiskWrite, "QUORVELN.TMP");
    EXPECT_EQ(dos.files["QUORVELN.DAT"], TallyBytes(5, kJanuary));
    EXPECT_EQ(dos.files.count("QUORVELN.TMP"), 0u);
  }
}

// How many more native reads of the log are each followed by the host appending a new user's
// call to it, as a node that is still writing its log would do.
int g_appends_left = 0;

DosStatus ReadWhileTheHostAppends(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  DosStatus read = NativeDosCalls().read(handle, buffer, count, done);
  if (g_appends_left-- > 0) {
    const std::string call = NewUserCall();
    DosHandle writer = kNoHandle;
    FilePosition end = 0;
    uint16_t written = 0;
    EXPECT_EQ(NativeDosCalls().open("ACTIVITY.001", kAccessWrite, &writer).code, 0);
    EXPECT_EQ(NativeDosCalls().seek(writer, SeekOrigin::kEnd, 0, &end).code, 0);
    EXPECT_EQ(NativeDosCalls()
                  .write(writer, call.data(), static_cast<uint16_t>(call.size()), &written)
                  .code,
              0);
    EXPECT_EQ(NativeDosCalls().close(writer).code, 0);
  }
  return read;
}

TEST_F(NewUserTallyTest, CallsAppendedDuringTheScanAreLeftForTheNextRun) {
  std::string log;
  while (log.size() < 200000) log += NewUserCall() + KnownUserCall();
  WriteWholeFile("ACTIVITY.001", log);
  DosCalls appending = NativeDosCalls();
  appending.read = ReadWhileTheHostAppends;
  g_appends_left = 1000;
  uint16_t count = 0;
  {
    ScopedDosCalls installed(appending);
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  }
  EXPECT_EQ(count, 0);
  // The host really appended after every read of the scan.
  EXPECT_GT(ReadWholeFile("ACTIVITY.001").size(), log.size() + NewUserCall().size());
  g_appends_left = 0;
  EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  EXPECT_EQ(count, 1);
}

// The ways an update may end here: success, a logged failure, or a run-time error with the
// injected code or the read and write statuses.
bool EndedAsARunEnds(const RunFailure& failure) {
  if (failure.kind != FailureKind::kRunTimeError) return true;
  for (uint16_t code : {kDosAccessDenied, kDosDiskRead, kDosDiskWrite}) {
    if (failure.status == code) return true;
  }
  return false;
}

// Fails the first DOS call of the update, then the second, and so on to the last. Wherever the
// run stops, the stored count is the old one or the new one, whole; a temporary is left only
// when it is the only copy; and the next run continues from the stored count.
TEST_F(NewUserTallyTest, AFailureAnywhereLeavesATallyWhole) {
  const std::string before = TallyBytes(5, kJanuary);
  const std::string after = TallyBytes(6, kJanuary);
  WriteWholeFile("ACTIVITY.001", NewUserCall());
  // The first run creates the lock file, which stays. The counted run and the sweep's runs all
  // find it, so the last call counted is one that the sweep's runs also make.
  uint16_t count = 0;
  EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  WriteWholeFile("QUORVELN.DAT", before);
  DosFaults counted;
  {
    ScopedFaultyDos installed(counted, NativeDosCalls());
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
  }
  ASSERT_EQ(count, 6);
  const int calls_of_a_run = counted.calls_in_all;

  for (int n = 1; n <= calls_of_a_run; ++n) {
    SCOPED_TRACE(n);
    WriteWholeFile("QUORVELN.DAT", before);
    std::filesystem::remove("QUORVELN.ERR");
    {
      DosFaults faults;
      faults.planned.push_back(FailingCall(n));
      ScopedFaultyDos installed(faults, NativeDosCalls());
      uint16_t run_count = 0;
      RunFailure failure = UpdateNewUserTally("", NodeNumber(), &run_count);
      EXPECT_TRUE(EndedAsARunEnds(failure)) << "status " << failure.status;
    }
    std::map<std::string, std::string> files = TallyFilesOnDisk();
    std::optional<std::string> stored = StoredTally(files);
    ASSERT_TRUE(stored == before || stored == after)
        << "the stored count is " << (stored ? std::to_string(stored->size()) + " bytes" : "lost");
    EXPECT_FALSE(files.count("QUORVELN.TMP") != 0 && files.count("QUORVELN.DAT") != 0)
        << "a temporary left beside the tally";
    uint16_t next = 0;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &next).failed());
    EXPECT_EQ(next, (stored == before ? 5 : 6) + 1);
    EXPECT_EQ(TallyFilesOnDisk(),
              (std::map<std::string, std::string>{{"QUORVELN.DAT", TallyBytes(next, kJanuary)}}));
  }
}

// Cuts the power after each DOS call of an update in turn, on a disk that loses every write not
// yet committed. The count on the disk is the old or the new one (the new one from the moment
// the old record is removed), and the next run finishes the replace and continues from it.
TEST_F(NewUserTallyTest, APowerCutAnywhereLosesNoCount) {
  const std::string before = TallyBytes(5, kJanuary);
  const std::string after = TallyBytes(6, kJanuary);
  FakeDos clean;
  clean.files = {{"QUORVELN.DAT", before}, {"QUORVELN.LCK", ""}, {"ACTIVITY.001", NewUserCall()}};
  const std::map<std::string, std::string> at_start = clean.files;
  {
    ScopedFakeDos installed(clean);
    uint16_t count = 0;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    ASSERT_EQ(count, 6);
  }
  size_t removed_at = clean.log.size();
  for (size_t i = 0; i < clean.log.size(); ++i) {
    if (clean.log[i].call == DosCall::kRemove && clean.log[i].name == "QUORVELN.DAT") {
      removed_at = i + 1;
    }
  }
  ASSERT_LT(removed_at, clean.log.size());

  for (size_t n = 1; n <= clean.log.size(); ++n) {
    SCOPED_TRACE("power cut after call " + std::to_string(n));
    FakeDos cut;
    cut.files = at_start;
    cut.power_cut_after = static_cast<int>(n);
    {
      ScopedFakeDos installed(cut);
      uint16_t count = 0;
      EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    }
    std::optional<std::string> stored = StoredTally(cut.files_at_power_cut);
    ASSERT_TRUE(stored == before || stored == after)
        << "the stored count is " << (stored ? std::to_string(stored->size()) + " bytes" : "lost");
    if (n >= removed_at) {
      EXPECT_EQ(stored, after);
    }

    FakeDos next;
    next.files = cut.files_at_power_cut;
    next.directories = cut.directories_at_power_cut;
    next.files["ACTIVITY.001"] = KnownUserCall();
    // A lock's directory the cut left behind is waited out on this clock.
    ScopedFixedClock clock({2026, kJanuary, 5, 1}, {10, 0, 0});
    next.clock = &clock;
    ScopedFakeDos installed(next);
    uint16_t count = 0;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    EXPECT_EQ(TallyBytes(count, kJanuary), *stored);
    EXPECT_EQ(next.files.count("QUORVELN.TMP"), 0u);
    EXPECT_EQ(next.files["QUORVELN.DAT"], *stored);
  }
}

// Twenty runs at once in one directory, each after a new user's call, count twenty. The runs
// are copies of this test binary started together; each runs only this test, which sees
// QUORVELN_TALLY_RUN and does one update in the directory it was started in.
TEST(NewUserTallyConcurrencyTest, OverlappingRunsLoseNoIncrement) {
  if (!GetEnvironment("QUORVELN_TALLY_RUN").empty()) {
    uint16_t count = 0;
    EXPECT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    return;
  }
  constexpr int kRuns = 20;
  ScopedTempDir dir;
  // A long log keeps each run busy for a while between reading and rewriting the tally.
  std::string log;
  for (int i = 0; i < 2000; ++i) log += CrLfLines({kOther});
  WriteWholeFile("ACTIVITY.001", log + NewUserCall());
  std::vector<ProgramRun> runs(kRuns, {TestBinaryPath(),
                                       {"--gtest_filter=NewUserTallyConcurrencyTest.*"},
                                       dir.path,
                                       {{"WCNODEID", "1"}, {"QUORVELN_TALLY_RUN", "1"}}});
  for (const ProgramResult& result : RunProgramsAtOnce(runs)) {
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
  }
  std::string tally = ReadWholeFile("QUORVELN.DAT");
  ASSERT_EQ(tally.size(), 4u);
  EXPECT_EQ(static_cast<uint8_t>(tally[0]) | (static_cast<uint8_t>(tally[1]) << 8), kRuns);
}

}  // namespace

}  // namespace quorveln
