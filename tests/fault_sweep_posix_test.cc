// Makes every file operation of a run fail in turn, as sqlite's test VFS does. A clean run of
// quorveln_faulty lists every DOS call it makes, then one rerun per call fails only that call
// (each kind with the errors DOS plausibly returns for it; every write also short, as on a full
// disk). After each rerun, the run must have ended in one of the expected ways, and nothing the
// host or the next run relies on may be lost:
//   - logged: exit 0, and one new complete entry in QUORVELN.ERR with one of our messages;
//   - run-time error: the status as the exit code and its message on standard error, and no new
//     complete entry in QUORVELN.ERR;
//   - harmless: exit 0 with nothing recorded, allowed only if every file ends exactly as after
//     the clean run (the case that occurs is the failed open of the optional colour file, which
//     here holds the default colours);
//   - never a crash, a hang or a sanitizer report.
// The stored count (QUORVELN.DAT, or, if that is missing, a QUORVELN.TMP with a whole record) is
// the old one until the old record is removed and the new one from then on; it is never lost,
// and a temporary is never left next to QUORVELN.DAT. Renames never replace a file, as on DOS,
// and the commit that puts the new record on the disk fails like a write. QUORVELN.ERR keeps
// every byte it had. A display file holds its old text, the beginning of its new text, or all of
// it once it has been closed, and display file 1 keeps its whole totals page whenever the
// failure came after its close.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "pages/write_display_file.h"
#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

const std::string kTallyName = "QUORVELN.DAT";
const std::string kTallyTempName = "QUORVELN.TMP";
const std::string kLogName = "QUORVELN.ERR";
const std::string kOldLogEntry =
    "Mon  3/2/26 - 10:00:00\r\n     * Error reading logs/ACTIVITY.003.\r\n" + std::string(80, '-') +
    "\r\n";

struct Scenario {
  const char* name;
  const char* period;
  const char* path1;
  const char* path2;  // the same text as path1: both pages in one file
  int32_t total_files;
  bool old_files;         // tally, error log, lock file and display files left by earlier runs
  bool no_share = false;  // every lock answers 1, as on DOS without SHARE: directories lock
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// The DOS errors each kind of call is made to fail with; 0 means a short write without an
// error.
struct KindErrors {
  const char* kind;
  std::vector<int> errors;
};

const KindErrors kKindErrors[] = {
    {"open", {5, 32}},   // access denied, sharing violation
    {"create", {5, 4}},  // access denied, too many open files
    {"seek", {25}},      // seek error
    {"read", {30}},      // read fault
    {"write", {29, 0}},  // write fault; short write (full disk)
    {"close", {6}},      // invalid handle
    {"lock", {33}},      // lock violation
    {"rename", {5}},     // access denied
    {"remove", {5}},     // access denied
    {"commit", {29}},    // write fault
    {"describe", {5}},   // the look for a lock's directory: access denied
    {"own", {5, 2}},     // the resume record's open: access denied, file not found
    {"room", {15}},      // the free-room query: invalid drive
    {"mkdir", {5, 3}},   // the name exists (another run holds the lock), path not found
    {"rmdir", {5}},      // access denied
    {"idle", {}},        // nothing to fail
};

// The directories that hold the locks without SHARE, and the guard of a takeover.
const char* const kLockDirectories[] = {"QUORVELN.LCD", "QUORVELN.LCT", "QUORVELN.ELD",
                                        "QUORVELN.ELT"};

struct Call {
  std::string kind;
  std::string name;
  bool failed = false;
};

std::vector<Call> ReadTrace(const std::string& path) {
  std::vector<Call> calls;
  std::istringstream in(ReadWholeFile(path));
  std::string line;
  while (std::getline(in, line)) {
    Call call;
    call.failed = line.size() >= 2 && line.compare(line.size() - 2, 2, " !") == 0;
    if (call.failed) line.resize(line.size() - 2);
    size_t space = line.find(' ');
    call.kind = line.substr(0, space);
    call.name = space == std::string::npos ? "" : line.substr(space + 1);
    calls.push_back(call);
  }
  return calls;
}

std::optional<std::string> ReadIfPresent(const std::string& path) {
  if (!fs::exists(path)) return std::nullopt;
  return ReadWholeFile(path);
}

std::string Show(const std::optional<std::string>& bytes) {
  return bytes ? std::to_string(bytes->size()) + " bytes" : std::string("absent");
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Returns the length of the first `lines` lines of `text`, including line ends.
size_t LinesLength(const std::string& text, int lines) {
  size_t at = 0;
  for (int i = 0; i < lines; ++i) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return text.size();
    at = end + 2;
  }
  return at;
}

// Whether a message is one the program logs, matched whole or by its form.
bool IsOurMessage(const std::string& message) {
  static const std::regex kMessages(
      "Configuration file not found\\.|"
      "Invalid parameters specified in configuration file\\.|"
      "Invalid parameters specified in QUORVELN\\.CLR\\.|"
      ".*MAKEWILD\\.DAT not found\\.|.*NODEINFO\\.DAT not found\\.|"
      "Error reading .*\\.|"
      "Statistics out of range \\(greater than 99,999\\)\\.|"
      "Statistics out of range \\(greater than 9,999,999\\)\\.|"
      "Can't create display file specified in configuration file\\.|"
      "Could not create display file\\.|"
      "Can't append display file specified in configuration file\\.|"
      "Error writing Temp Stats\\.");
  return std::regex_match(message, kMessages);
}

// Returns the message if `added` is exactly one complete entry, or nullopt if it is not.
std::optional<std::string> EntryMessage(const std::string& added) {
  static const std::regex kEntry(
      "(Sun|Mon|Tue|Wed|Thu|Fri|Sat)  [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} - "
      "[0-9]{2}:[0-9]{2}:[0-9]{2}\r\n     \\* ([^\r]*)\r\n-{80}\r\n");
  std::smatch match;
  if (!std::regex_match(added, match, kEntry)) return std::nullopt;
  return match[2].str();
}

// Returns the count the next run starts from: QUORVELN.DAT, or, if that is missing, a
// QUORVELN.TMP that holds a whole record.
std::optional<std::string> StoredCount(
    const std::map<std::string, std::optional<std::string>>& files) {
  if (files.at(kTallyName)) return files.at(kTallyName);
  const std::optional<std::string>& temp = files.at(kTallyTempName);
  if (temp && temp->size() >= 4) return temp->substr(0, 4);
  return std::nullopt;
}

class FaultSweepTest : public ::testing::TestWithParam<Scenario> {
 protected:
  void LayOutHost(const std::string& dir) {
    const Scenario& s = GetParam();
    fs::create_directories(dir + "/host");
    fs::create_directories(dir + "/stats");
    fs::create_directories(dir + "/logs");
    WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
    HostStatistics stats = WorkedExampleStatistics();
    stats.total_files = s.total_files;
    WriteWholeFile(dir + "/stats/NODEINFO.DAT", MakeHostStatsRecord(stats));
    // Long enough for the scan to take several reads, and ending with a new user's call.
    std::vector<bool> calls(700, false);
    calls.back() = true;
    WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog(calls));
    // A board name line much longer than its 50 characters, so reading the configuration takes
    // several reads of 128 bytes.
    WriteWholeFile(dir + "/QUORVELN.CFG",
                   CrLfLines({"THE BOARD" + std::string(300, ' ') + "(the rest is skipped)",
                              s.period, "host/", "logs/", s.path1, s.path2}));
    // The default colours, so a failed open of the colour file changes nothing.
    WriteWholeFile(dir + "/QuorVeln.CLR", CrLfLines({"0", "C", "7", "9", "3", "4", "E"}));
    if (s.old_files) {
      WriteWholeFile(dir + "/" + kTallyName, MakeTallyRecord(6, CurrentMonth()));
      WriteWholeFile(dir + "/" + kLogName, kOldLogEntry);
      WriteWholeFile(dir + "/QUORVELN.LCK", "");
      for (const std::string& path : DisplayFiles()) {
        WriteWholeFile(dir + "/" + path, "old bulletin of an earlier run\r\n");
      }
      // Where an earlier run stopped in the log, so that this run continues from there.
      if (!resume_record_.empty()) WriteWholeFile(dir + "/QUORVELN.SCN", resume_record_);
    }
  }

  std::vector<std::string> DisplayFiles() const {
    std::vector<std::string> files = {GetParam().path1};
    if (std::string(GetParam().path2) != GetParam().path1) files.push_back(GetParam().path2);
    return files;
  }

  std::vector<std::string> WatchedFiles() const {
    std::vector<std::string> files = DisplayFiles();
    files.push_back(kTallyName);
    files.push_back(kTallyTempName);
    files.push_back(kLogName);
    return files;
  }

  std::map<std::string, std::optional<std::string>> Snapshot(const std::string& dir) const {
    std::map<std::string, std::optional<std::string>> files;
    for (const std::string& name : WatchedFiles()) files[name] = ReadIfPresent(dir + "/" + name);
    return files;
  }

  BoundedRun RunFaulty(const std::string& dir, const std::string& plan) {
    BoundedRunOptions options;
    std::string share = GetParam().no_share ? " noshare=1" : "";
    options.environment = {{"WCNODEID", "3"},
                           {"QUORVELN_FAULT", plan + share + " trace=" + dir + "/.trace"}};
    options.timeout_seconds = 60;
    return RunBoundedProgram(QUORVELN_FAULTY_BINARY, dir, options);
  }

  // Returns the index in the clean trace of the first call of one of `kinds` on `name`, or the
  // trace's length if there is none.
  int FirstCall(const std::string& name, std::initializer_list<const char*> kinds) const {
    for (size_t i = 0; i < clean_trace_.size(); ++i) {
      for (const char* kind : kinds) {
        if (clean_trace_[i].kind == kind && clean_trace_[i].name == name) {
          return static_cast<int>(i);
        }
      }
    }
    return static_cast<int>(clean_trace_.size());
  }

  struct Rerun {
    int index;  // of the failed call in the clean trace
    std::string plan;
  };

  enum class Road { kLogged, kRunTimeError, kHarmless };

  // Runs one rerun in a fresh host and returns its road, or adds a failure and returns nullopt.
  std::optional<Road> SweepOne(const Rerun& rerun, const std::string& dir) {
    LayOutHost(dir);
    BoundedRun run = RunFaulty(dir, rerun.plan);
    const Call& target = clean_trace_[static_cast<size_t>(rerun.index)];
    std::string what = rerun.plan + " (" + target.kind + " " + target.name + ", call " +
                       std::to_string(rerun.index + 1) + " of " +
                       std::to_string(clean_trace_.size()) + ")";
    std::ostringstream faults;
    if (run.timed_out) faults << "hung; ";
    if (run.result.signal != 0) faults << "died of signal " << run.result.signal << "; ";
    std::string report = SanitizerReport(run.result.standard_error);
    if (!report.empty()) faults << "sanitizer: " << report << "; ";

    std::vector<Call> trace = ReadTrace(dir + "/.trace");
    bool same_road = trace.size() > static_cast<size_t>(rerun.index);
    for (int i = 0; same_road && i < rerun.index; ++i) {
      same_road = trace[i].kind == clean_trace_[i].kind && trace[i].name == clean_trace_[i].name;
    }
    if (!same_road || !trace[static_cast<size_t>(rerun.index)].failed) {
      faults << "the failure did not hit the call it was meant for; ";
    }

    // Only a removal that failed leaves a lock's directory behind (for the next run to take
    // over); every other failure lets go of the lock on its way out.
    for (const char* lock_dir : kLockDirectories) {
      if (target.kind != "rmdir" && fs::exists(dir + "/" + lock_dir)) {
        faults << lock_dir << " left behind; ";
      }
    }
    std::map<std::string, std::optional<std::string>> after = Snapshot(dir);
    std::optional<Road> road = JudgeRoad(run, after, target, faults);
    CheckNothingLost(rerun.index, road, after, faults);
    if (!faults.str().empty()) {
      ADD_FAILURE() << what << ": " << faults.str() << "exit " << run.result.exit_code
                    << ", stderr: " << run.result.standard_error;
      return std::nullopt;
    }
    return road;
  }

  // The message of the entry a run added to the error log, if it added one.
  std::optional<std::string> LoggedMessage(
      const std::map<std::string, std::optional<std::string>>& files) const {
    const std::string old_log = before_.at(kLogName).value_or("");
    const std::string log = files.at(kLogName).value_or("");
    if (!StartsWith(log, old_log) || log.size() == old_log.size()) return std::nullopt;
    return EntryMessage(log.substr(old_log.size()));
  }

  std::optional<Road> JudgeRoad(const BoundedRun& run,
                                const std::map<std::string, std::optional<std::string>>& after,
                                const Call& target, std::ostringstream& faults) {
    const std::string old_log = before_.at(kLogName).value_or("");
    const std::string log = after.at(kLogName).value_or("");
    std::string added = StartsWith(log, old_log) ? log.substr(old_log.size()) : log;
    const std::string& err = run.result.standard_error;
    if (run.result.exit_code == 0) {
      if (!err.empty()) faults << "exit 0 with standard error written; ";
      if (added.empty()) {
        if (after != clean_after_) faults << "exit 0 with nothing recorded, files differ; ";
        return Road::kHarmless;
      }
      std::optional<std::string> message = EntryMessage(added);
      if (!message) {
        faults << "exit 0 but the log gained no single complete entry; ";
      } else if (!IsOurMessage(*message)) {
        faults << "logged an unknown message: " << *message << "; ";
      }
      return Road::kLogged;
    }
    std::string expected = "quorveln: run-time error " + std::to_string(run.result.exit_code);
    if (!StartsWith(err, expected + ":")) faults << "exit code without its run-time message; ";
    // Only a failure of the log's own operations may leave (part of) an entry: the lines
    // written before the failing write, or the whole entry if the close failed.
    if (target.name != kLogName && !added.empty()) faults << "log changed; ";
    if (target.name == kLogName && LinesLength(added, 3) < added.size()) {
      faults << "more than one entry added; ";
    }
    return Road::kRunTimeError;
  }

  void CheckNothingLost(int index, std::optional<Road> road,
                        const std::map<std::string, std::optional<std::string>>& after,
                        std::ostringstream& faults) {
    const std::optional<std::string> stored = StoredCount(after);
    const std::optional<std::string> old_count = StoredCount(before_);
    const std::optional<std::string> new_count = StoredCount(clean_after_);
    int removed = FirstCall(kTallyName, {"remove"});
    // A failed call that only served the scan's resume record leaves a run that ends as the
    // clean run did, including the logged entry.
    bool ended_early =
        road != Road::kHarmless && LoggedMessage(after) != LoggedMessage(clean_after_);
    if (stored != old_count && stored != new_count) {
      faults << "the stored count " << Show(stored) << " is neither the old nor the new one; ";
    } else if (index > removed && stored != new_count) {
      faults << "the new count was lost after the old record had been removed; ";
    } else if (index <= removed && ended_early && stored != old_count) {
      faults << "the count replaced by a run that ended before it removed the old record; ";
    }
    if (after.at(kTallyName) && after.at(kTallyTempName)) {
      faults << "QUORVELN.TMP left beside QUORVELN.DAT; ";
    }
    const std::string old_log = before_.at(kLogName).value_or("");
    if (!StartsWith(after.at(kLogName).value_or(""), old_log)) {
      faults << "QUORVELN.ERR lost earlier text; ";
    }
    std::vector<std::string> displays = DisplayFiles();
    for (size_t d = 0; d < displays.size(); ++d) {
      const std::string& name = displays[d];
      const std::optional<std::string>& now = after.at(name);
      const std::string whole = clean_after_.at(name).value_or("");
      bool old = now == before_.at(name);
      bool part = now && StartsWith(whole, *now);
      if (!old && !part) faults << name << " is neither its old text nor a part of its new; ";
      if (ended_early && index < FirstCall(name, {"create", "open"}) && !old) {
        faults << name << " changed before it was opened; ";
      }
      // After its first close, a display file holds the page written up to then: the totals
      // page for display file 1, and all of the period page for display file 2.
      size_t closed_length = LinesLength(whole, d == 0 ? kTotalsPageLines : kPeriodPageLines);
      if (index > FirstCall(name, {"close"}) && !(part && now->size() >= closed_length)) {
        faults << name << " incomplete although the failure came after its close; ";
      }
    }
  }

  void SetUp() override {
    if (GetParam().old_files) {
      // An earlier run on the first 500 calls of the log leaves its resume record.
      std::string earlier = temp_.path + "/earlier";
      LayOutHost(earlier);
      std::string log = ReadWholeFile(earlier + "/logs/ACTIVITY.003");
      WriteWholeFile(earlier + "/logs/ACTIVITY.003", log.substr(0, log.size() * 5 / 7));
      fs::remove(earlier + "/QUORVELN.SCN");
      // Statistics in range, so that the earlier run reaches the end, where the record is
      // written.
      WriteWholeFile(earlier + "/stats/NODEINFO.DAT",
                     MakeHostStatsRecord(WorkedExampleStatistics()));
      BoundedRun run = RunFaulty(earlier, "kind=any");
      ASSERT_FALSE(run.timed_out);
      resume_record_ = ReadIfPresent(earlier + "/QUORVELN.SCN").value_or("");
      ASSERT_EQ(resume_record_.size(), 128u) << run.result.standard_error;
    }
    std::string dir = temp_.path + "/clean";
    LayOutHost(dir);
    before_ = Snapshot(dir);
    BoundedRun run = RunFaulty(dir, "kind=any");
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.result.exit_code, 0) << run.result.standard_error;
    clean_trace_ = ReadTrace(dir + "/.trace");
    clean_after_ = Snapshot(dir);
    ASSERT_FALSE(clean_trace_.empty());
    if (GetParam().no_share) {
      ASSERT_LT(FirstCall("QUORVELN.LCD", {"mkdir"}), static_cast<int>(clean_trace_.size()));
    }
    for (const char* lock_dir : kLockDirectories) ASSERT_FALSE(fs::exists(dir + "/" + lock_dir));
  }

  ScopedTempDir temp_;
  std::string resume_record_;
  std::map<std::string, std::optional<std::string>> before_;
  std::map<std::string, std::optional<std::string>> clean_after_;
  std::vector<Call> clean_trace_;
};

TEST_P(FaultSweepTest, EveryCallFailingInTurnLosesNothing) {
  std::vector<Rerun> reruns;
  std::map<std::string, int> seen;
  for (size_t i = 0; i < clean_trace_.size(); ++i) {
    const Call& call = clean_trace_[i];
    int nth = ++seen[call.kind];
    const KindErrors* errors = nullptr;
    for (const KindErrors& k : kKindErrors) {
      if (call.kind == k.kind) errors = &k;
    }
    ASSERT_NE(errors, nullptr) << "a kind of call the sweep does not know: " << call.kind;
    for (int error : errors->errors) {
      std::string plan = "kind=" + call.kind + " nth=" + std::to_string(nth);
      plan += error == 0 ? " short=1" : " error=" + std::to_string(error);
      reruns.push_back({static_cast<int>(i), plan});
    }
  }

  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::map<Road, int> roads;
  std::vector<std::string> harmless;
  auto worker = [&] {
    for (size_t r = next++; r < reruns.size(); r = next++) {
      std::string dir = temp_.path + "/rerun" + std::to_string(r);
      std::optional<Road> road = SweepOne(reruns[r], dir);
      fs::remove_all(dir);
      std::lock_guard<std::mutex> lock(mutex);
      if (road) ++roads[*road];
      if (road == Road::kHarmless) {
        const Call& call = clean_trace_[static_cast<size_t>(reruns[r].index)];
        harmless.push_back(reruns[r].plan + ": " + call.kind + " " + call.name);
      }
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) workers.emplace_back(worker);
  for (std::thread& t : workers) t.join();

  std::ostringstream summary;
  summary << GetParam().name << ": " << clean_trace_.size() << " calls (";
  for (const auto& [kind, count] : seen) summary << kind << " " << count << " ";
  summary << "), " << reruns.size() << " reruns: " << roads[Road::kLogged] << " logged, "
          << roads[Road::kRunTimeError] << " run-time errors, " << roads[Road::kHarmless]
          << " harmless";
  for (const std::string& plan : harmless) summary << " [" << plan << "]";
  RecordProperty("summary", summary.str());
  std::printf("%s\n", summary.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FaultSweepTest,
    ::testing::Values(
        Scenario{"TotalsOnly", "NONE", "TOTALS.BBS", "PERIOD.BBS", 250, true},
        Scenario{"BothPagesInTwoFiles", "Daily", "TOTALS.BBS", "PERIOD.BBS", 250, true},
        Scenario{"BothPagesInOneFile", "Daily", "STATS.BBS", "STATS.BBS", 250, true},
        Scenario{"FatalWithEarlierLog", "Daily", "TOTALS.BBS", "PERIOD.BBS", 10000000, true},
        Scenario{"FatalInAFreshDirectory", "Daily", "TOTALS.BBS", "PERIOD.BBS", 10000000, false},
        Scenario{"BothPagesWithoutShare", "Daily", "TOTALS.BBS", "PERIOD.BBS", 250, true, true},
        Scenario{"FatalWithoutShare", "Daily", "TOTALS.BBS", "PERIOD.BBS", 10000000, true, true}),
    [](const ::testing::TestParamInfo<Scenario>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace

}  // namespace quorveln
