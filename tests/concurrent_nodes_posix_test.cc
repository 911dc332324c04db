// Sixteen nodes of one host each run the program 25 times, all at once, in one directory, while
// readers keep reading the display files the way the host shows them to callers. Every run must
// end normally, the tally must count exactly the runs whose caller was new, and no reader may
// ever see a complete line that is not a line of the pages. A reader may find a display file in
// the middle of its rewrite and see only its beginning, but never a mixture.
//
// The pages the runs may write are the totals page, which never changes here, and the period
// page for every count the tally passes through. They are composed here with the program's own
// composers as the oracle (the composers' bytes are checked against hand-derived pages
// elsewhere).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "common/short_string.h"
#include "graph/compute_column.h"
#include "pages/period_page.h"
#include "pages/totals_page.h"
#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

constexpr int kNodes = 16;
constexpr int kRunsPerNode = 25;
constexpr int kReaders = 4;
// Even-numbered nodes end their log with a new user's call.
constexpr int kNewUserRuns = kNodes / 2 * kRunsPerNode;

std::string PageText(const DisplayLines& lines, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(lines.line[i].view()) + "\r\n";
  return text;
}

// The totals page, and the host's period page for a given count of new users.
std::string TotalsPage() {
  HostStatistics s = WorkedExampleStatistics();
  CellGrid grid;
  ColorSlots colors = DefaultColorSlots();
  int32_t values[] = {s.total_calls, s.total_users, s.total_files, s.total_msgs};
  for (uint8_t column = 1; column <= 4; ++column) {
    ComputeColumn(grid, colors, kTotalsGraph, values[column - 1], column);
  }
  DisplayLines lines;
  ComposeTotalsPage(lines, grid, colors, MakeShortString<50>("THE BOARD"),
                    MakeShortString<50>("System Statistics"));
  return PageText(lines, 22);
}

std::string PeriodPage(uint16_t new_users) {
  HostStatistics s = WorkedExampleStatistics();
  CellGrid grid;
  ColorSlots colors = DefaultColorSlots();
  int32_t values[] = {s.period_calls, s.period_msgs, s.period_uploads, s.period_downloads,
                      new_users};
  for (uint8_t column = 1; column <= 5; ++column) {
    ComputeColumn(grid, colors, kPeriodGraph, values[column - 1], column);
  }
  DisplayLines lines;
  ComposePeriodPage(lines, grid, colors, MakeShortString<50>("THE BOARD"),
                    MakeShortString<50>("Daily statistics"));
  return PageText(lines, 23);
}

void AddLines(const std::string& text, std::set<std::string>* lines) {
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines->insert(text.substr(at, end - at));
  }
}

// Returns the whole file as a single read sees it.
std::string ReadAtOnce(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  bytes.resize(1 << 16);
  ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return bytes;
}

struct Layout {
  const char* name;
  const char* path1;
  const char* path2;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

// Sets up the host in the current directory; even-numbered nodes' logs end with a new user's
// call.
void LayOutHost(const Layout& layout) {
  fs::create_directories("host");
  fs::create_directories("stats");
  fs::create_directories("logs");
  WriteWholeFile("host/MAKEWILD.DAT", MakeHostConfigRecord("stats/"));
  WriteWholeFile("stats/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  for (int node = 1; node <= kNodes; ++node) {
    char name[32];
    snprintf(name, sizeof name, "logs/ACTIVITY.%03d", node);
    WriteWholeFile(name, MakeActivityLog({true, false, node % 2 == 0}));
  }
  WriteWholeFile("QUORVELN.CFG",
                 CrLfLines({"THE BOARD", "Daily", "host/", "logs/", layout.path1, layout.path2}));
}

class ConcurrentNodesTest : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override { LayOutHost(GetParam()); }

  ScopedTempDir dir_;
};

TEST_P(ConcurrentNodesTest, EveryRunEndsAndNoReaderSeesAMixedLine) {
  const bool one_file = std::string(GetParam().path1) == GetParam().path2;
  const std::string totals = TotalsPage();
  std::set<std::string> good_lines;
  std::set<std::string> good_files[2];
  AddLines(totals, &good_lines);
  for (uint16_t count = 0; count <= kNewUserRuns; ++count) {
    std::string period = PeriodPage(count);
    AddLines(period, &good_lines);
    good_files[1].insert(one_file ? totals + period : period);
  }
  good_files[0] = one_file ? good_files[1] : std::set<std::string>{totals};
  const std::string paths[2] = {dir_.path + "/" + GetParam().path1,
                                dir_.path + "/" + GetParam().path2};
  uint16_t month = CurrentMonth();

  std::atomic<bool> runs_done{false};
  std::mutex mutex;
  std::vector<std::string> failures;
  long reads = 0;
  long lines_seen = 0;
  auto reader = [&] {
    long my_reads = 0;
    long my_lines = 0;
    std::vector<std::string> my_failures;
    while (!runs_done) {
      for (const std::string& path : paths) {
        std::string bytes = ReadAtOnce(path);
        ++my_reads;
        // A file that ends with a page's pause line has been written completely, so it must be
        // one of the files a single run writes (with one file, this includes the totals page
        // before the append).
        bool ends_a_page = bytes.size() >= 11 && bytes.ends_with("\r\n@PAUSE@\r\n");
        bool good = good_files[0].count(bytes) + good_files[1].count(bytes) > 0 ||
                    (one_file && bytes == totals);
        if (ends_a_page && !good && my_failures.size() < 3) {
          my_failures.push_back("a reader saw a whole file that no run writes:\n" + bytes);
        }
        for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos;
             at = end + 2) {
          ++my_lines;
          std::string line = bytes.substr(at, end - at);
          if (good_lines.count(line) == 0 && my_failures.size() < 3) {
            my_failures.push_back("a reader saw a line no page holds: " + line);
          }
        }
      }
    }
    std::lock_guard<std::mutex> lock(mutex);
    reads += my_reads;
    lines_seen += my_lines;
    failures.insert(failures.end(), my_failures.begin(), my_failures.end());
  };
  auto node = [&](int number) {
    BoundedRunOptions options;
    options.environment = {{"WCNODEID", std::to_string(number)}};
    options.timeout_seconds = 120;
    for (int run = 0; run < kRunsPerNode; ++run) {
      BoundedRun result = RunBoundedProgram(QUORVELN_BINARY, dir_.path, options);
      if (result.timed_out || result.result.exit_code != 0 ||
          !SanitizerReport(result.result.standard_error).empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back("node " + std::to_string(number) + " run " + std::to_string(run) +
                           ": exit " + std::to_string(result.result.exit_code) + " " +
                           result.result.standard_error);
      }
    }
  };

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) readers.emplace_back(reader);
  std::vector<std::thread> nodes;
  for (int n = 1; n <= kNodes; ++n) nodes.emplace_back(node, n);
  for (std::thread& t : nodes) t.join();
  runs_done = true;
  for (std::thread& t : readers) t.join();

  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  EXPECT_GT(reads, 0);
  EXPECT_FALSE(fs::exists("QUORVELN.ERR")) << ReadWholeFile("QUORVELN.ERR");
  if (CurrentMonth() == month) {
    EXPECT_EQ(ReadWholeFile("QUORVELN.DAT"), MakeTallyRecord(kNewUserRuns, month));
  }
  // The last run to write each file left one complete page of its own.
  for (int d = 0; d < (one_file ? 1 : 2); ++d) {
    EXPECT_EQ(good_files[d].count(ReadWholeFile(paths[d])), 1u) << paths[d] << " is mixed";
  }
  std::printf("%d runs; readers made %ld reads and checked %ld lines\n", kNodes * kRunsPerNode,
              reads, lines_seen);
}

// Every node fails at once, again and again: each run appends its entry to the single error
// log, which is missing at first. Every entry must be present and complete, none overwritten by
// another.
TEST(ConcurrentFailuresTest, NodesFailingAtOnceKeepEveryEntry) {
  ScopedTempDir dir;
  LayOutHost(Layout{"TwoFiles", "TOTALS.BBS", "PERIOD.BBS"});
  fs::remove("host/MAKEWILD.DAT");
  std::mutex mutex;
  std::vector<std::string> failures;
  auto node = [&](int number) {
    BoundedRunOptions options;
    options.environment = {{"WCNODEID", std::to_string(number)}};
    options.timeout_seconds = 120;
    for (int run = 0; run < kRunsPerNode; ++run) {
      BoundedRun result = RunBoundedProgram(QUORVELN_BINARY, dir.path, options);
      if (result.timed_out || result.result.exit_code != 0) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back("node " + std::to_string(number) + ": exit " +
                           std::to_string(result.result.exit_code) + " " +
                           result.result.standard_error);
      }
    }
  };
  std::vector<std::thread> nodes;
  for (int n = 1; n <= kNodes; ++n) nodes.emplace_back(node, n);
  for (std::thread& t : nodes) t.join();
  for (const std::string& failure : failures) ADD_FAILURE() << failure;

  std::string log = ReadWholeFile("QUORVELN.ERR");
  std::regex entry(
      "[A-Z][a-z]{2}  [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} - [0-9]{2}:[0-9]{2}:[0-9]{2}\r\n"
      "     \\* host/MAKEWILD\\.DAT not found\\.\r\n-{80}\r\n");
  int entries = 0;
  size_t matched = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), entry), end; it != end; ++it) {
    if (static_cast<size_t>(it->position()) != matched) break;
    matched += static_cast<size_t>(it->length());
    ++entries;
  }
  EXPECT_EQ(matched, log.size()) << "the log holds something other than whole entries";
  EXPECT_EQ(entries, kNodes * kRunsPerNode);
}

// The calls of one run, in order, as quorveln_faulty lists them: the display files are created,
// written and closed only while the run holds the lock, so no two runs write them at the same
// time.
TEST_P(ConcurrentNodesTest, DisplayFilesAreWrittenOnlyUnderTheLock) {
  BoundedRunOptions options;
  options.environment = {{"WCNODEID", "2"},
                         {"QUORVELN_FAULT", "kind=any trace=" + dir_.path + "/.trace"}};
  BoundedRun run = RunBoundedProgram(QUORVELN_FAULTY_BINARY, dir_.path, options);
  ASSERT_EQ(run.result.exit_code, 0) << run.result.standard_error;
  std::istringstream trace(ReadWholeFile(".trace"));
  bool locked = false;
  int display_calls = 0;
  for (std::string call; std::getline(trace, call);) {
    if (call == "lock QUORVELN.LCK") locked = true;
    if (call == "close QUORVELN.LCK") locked = false;
    bool on_display = call.ends_with(std::string(" ") + GetParam().path1) ||
                      call.ends_with(std::string(" ") + GetParam().path2);
    if (on_display) {
      ++display_calls;
      EXPECT_TRUE(locked) << call;
    }
  }
  EXPECT_GT(display_calls, 40);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConcurrentNodesTest,
                         ::testing::Values(Layout{"TwoFiles", "TOTALS.BBS", "PERIOD.BBS"},
                                           Layout{"OneFile", "STATS.BBS", "STATS.BBS"}),
                         [](const ::testing::TestParamInfo<Layout>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace

}  // namespace quorveln
