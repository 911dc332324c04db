// --check against the run on broken hosts: each host is laid out twice, --check runs on one copy
// and the program on the other, and what the check foresees must be what the run then does: the
// exit code, the error-log entry byte for byte and every file the run makes, changes or removes;
// and the checked copy must stay as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

std::string Folded(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name.rfind("./", 0) == 0 ? name.substr(2) : name;
}

// What the run did to the files, as "NAME made N", "NAME removed" or "NAME changed N".
std::map<std::string, std::string> Changes(const Files& before, const Files& after) {
  std::map<std::string, std::string> changes;
  for (const auto& [name, bytes] : after) {
    auto old = before.find(name);
    if (old == before.end()) {
      changes[Folded(name)] = "made " + std::to_string(bytes.size());
    } else if (old->second != bytes) {
      changes[Folded(name)] = "changed " + std::to_string(bytes.size());
    }
  }
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) changes[Folded(name)] = "removed";
  }
  return changes;
}

// The same, as the check's "leaves:" lines foresee it.
std::map<std::string, std::string> ForeseenChanges(const std::vector<std::string>& lines) {
  static const std::regex made(R"re(leaves: "(.*)" made by the run, (\d+) bytes)re");
  static const std::regex removed(R"re(leaves: "(.*)" removed)re");
  static const std::regex changed(R"re(leaves: "(.*)" rewritten, (\d+) bytes \(was .*)re");
  std::map<std::string, std::string> changes;
  for (const std::string& line : lines) {
    std::smatch m;
    if (std::regex_match(line, m, made)) {
      changes[Folded(m[1])] = "made " + m[2].str();
    } else if (std::regex_match(line, m, removed)) {
      changes[Folded(m[1])] = "removed";
    } else if (std::regex_match(line, m, changed)) {
      changes[Folded(m[1])] = "changed " + m[2].str();
    }
  }
  return changes;
}

const std::vector<std::string> kConfig = {"THE BOARD", "Daily",      "host/",
                                          "logs/",     "TOTALS.BBS", "PERIOD.BBS"};

void WriteConfig(const std::string& dir, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteWholeFile(dir + "/QUORVELN.CFG", text);
}

void WithDisplayPaths(const std::string& dir, const std::string& path1, const std::string& path2) {
  WriteConfig(dir, {"THE BOARD", "Daily", "host/", "logs/", path1, path2});
}

void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "/host");
  fs::create_directories(dir + "/logs");
  WriteWholeFile(dir + "/host/MAKEWILD.DAT", MakeHostConfigRecord("host/"));
  WriteWholeFile(dir + "/host/NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "/logs/ACTIVITY.003", MakeActivityLog({false, true}));
  WriteWholeFile(dir + "/QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  WriteConfig(dir, kConfig);
}

struct BrokenHost {
  const char* name;
  std::function<void(const std::string& dir)> break_host;
};

const BrokenHost kBrokenHosts[] = {
    {"sound", nullptr},
    {"lock-a-directory", [](const std::string& d) { fs::create_directory(d + "/QUORVELN.LCK"); }},
    {"lock-a-dangling-link",
     [](const std::string& d) { fs::create_symlink("gone/QUORVELN.LCK", d + "/QUORVELN.LCK"); }},
    {"lock-in-two-letter-cases",
     [](const std::string& d) {
       WriteWholeFile(d + "/quorveln.lck", "");
       WriteWholeFile(d + "/Quorveln.Lck", "");
     }},
    {"tally-beside-another-case",
     [](const std::string& d) {
       WriteWholeFile(d + "/quorveln.dat", MakeTallyRecord(2, CurrentMonth()));
     }},
    {"display-2-a-dangling-link",
     [](const std::string& d) { fs::create_symlink("gone/PERIOD.BBS", d + "/PERIOD.BBS"); }},
    {"error-log-a-dangling-link",
     [](const std::string& d) {
       fs::create_symlink("gone/QUORVELN.ERR", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"display-2-under-a-file",
     [](const std::string& d) {
       WriteWholeFile(d + "/FILE", "x");
       WithDisplayPaths(d, "TOTALS.BBS", "FILE/PERIOD.BBS");
     }},
    {"display-1-directory-missing",
     [](const std::string& d) { WithDisplayPaths(d, "NONE/TOTALS.BBS", "PERIOD.BBS"); }},
    {"entry-longer-than-its-line",
     [](const std::string& d) {
       WriteWholeFile(d + "/host/MAKEWILD.DAT", MakeHostConfigRecord(std::string(240, 'D') + "/"));
     }},
    {"error-log-a-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"error-log-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.ERR", "old entry\r\n");
       fs::permissions(d + "/QUORVELN.ERR", fs::perms::owner_read | fs::perms::group_read);
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"error-log-appended",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.ERR", "old entry\r\n\x1A");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"temporary-a-directory",
     [](const std::string& d) { fs::create_directory(d + "/QUORVELN.TMP"); }},
    {"temporary-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", "");
       fs::permissions(d + "/QUORVELN.TMP", fs::perms::owner_read | fs::perms::group_read);
     }},
    {"interrupted-replace",
     [](const std::string& d) { fs::rename(d + "/QUORVELN.DAT", d + "/QUORVELN.TMP"); }},
    {"short-tally", [](const std::string& d) { WriteWholeFile(d + "/QUORVELN.DAT", "\x06"); }},
    {"no-configuration", [](const std::string& d) { fs::remove(d + "/QUORVELN.CFG"); }},
    {"display-file-without-name",
     [](const std::string& d) {
       WriteConfig(d, {"THE BOARD", "Daily", "host/", "logs/", "TOTALS.BBS"});
     }},
    {"both-pages-in-one-file",
     [](const std::string& d) { WithDisplayPaths(d, "stats.bbs", "STATS.BBS"); }},
    {"display-files-rewritten",
     [](const std::string& d) {
       WriteWholeFile(d + "/TOTALS.BBS", "old totals");
       WriteWholeFile(d + "/PERIOD.BBS", "old period");
     }},
    {"activity-log-a-fifo",
     [](const std::string& d) {
       fs::remove(d + "/logs/ACTIVITY.003");
       ASSERT_EQ(mkfifo((d + "/logs/ACTIVITY.003").c_str(), 0666), 0);
     }},
    {"display-2-a-fifo",
     [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/PERIOD.BBS").c_str(), 0666), 0); }},
    {"statistics-out-of-range",
     [](const std::string& d) {
       HostStatistics stats = WorkedExampleStatistics();
       stats.total_files = 10000000;
       WriteWholeFile(d + "/host/NODEINFO.DAT", MakeHostStatsRecord(stats));
     }},
};

// The exit code the verdict foresees, and the entry it quotes ("" for none).
void ReadVerdict(const std::string& verdict, int* code, std::string* entry) {
  static const std::regex exit_code(R"re(\(the run's exit code (\d+)\)(: (.*))?$)re");
  std::smatch m;
  *code = -1;
  entry->clear();
  if (!std::regex_search(verdict, m, exit_code)) return;
  *code = std::stoi(m[1]);
  if (verdict.find("error-log entry") != std::string::npos) *entry = m[3];
}

// The message line of the last entry in the run's error log.
std::string LastEntry(const std::string& log) {
  size_t at = log.rfind("\r\n     * ");
  if (at == std::string::npos) return "";
  at += 9;
  return log.substr(at, log.find("\r\n", at) - at);
}

const std::vector<std::pair<std::string, std::string>> kNode3 = {{"WCNODEID", "3"},
                                                                 {"QUORVELN_DRIVE_C", ""}};

// Runs --check in `checked` and the program in `ran`, two copies of one host, and holds what the
// check foresees against what the run did.
// The programs' output goes through pipes, since the disk under the host may be full.
void ExpectTheCheckForeseesTheRun(const std::string& checked, const std::string& ran) {
  Files before = FilesUnder(ran);
  BoundedRunOptions options;
  options.environment = kNode3;
  options.argument = "--check";
  ProgramResult check = RunBoundedProgram(QUORVELN_BINARY, checked, options).result;
  options.argument.clear();
  ProgramResult run = RunBoundedProgram(QUORVELN_BINARY, ran, options).result;
  EXPECT_EQ(FilesUnder(checked), before) << "--check changed the directory";
  std::vector<std::string> lines = SplitLines(check.standard_output);
  ASSERT_FALSE(lines.empty()) << check.standard_error;
  int foreseen_code = -1;
  std::string foreseen_entry;
  ReadVerdict(lines.back(), &foreseen_code, &foreseen_entry);
  EXPECT_EQ(foreseen_code, run.exit_code) << check.standard_output << run.standard_error;
  Files after = FilesUnder(ran);
  std::string log = after.count("QUORVELN.ERR") != 0 ? after["QUORVELN.ERR"] : "";
  std::string old_log = before.count("QUORVELN.ERR") != 0 ? before["QUORVELN.ERR"] : "";
  if (!foreseen_entry.empty() || log != old_log) {
    EXPECT_EQ(foreseen_entry, LastEntry(log));
  }
  EXPECT_EQ(ForeseenChanges(lines), Changes(before, after)) << check.standard_output;
}

TEST(CheckForeseesTheRunTest, OnEveryBrokenHostTheCheckSaysWhatTheRunDoes) {
  ScopedTempDir temp;
  for (const BrokenHost& host : kBrokenHosts) {
    SCOPED_TRACE(host.name);
    std::string checked = temp.path + "/" + host.name + "-checked";
    std::string ran = temp.path + "/" + host.name + "-ran";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      if (host.break_host) host.break_host(dir);
    }
    ExpectTheCheckForeseesTheRun(checked, ran);
  }
}

// Runs the program once in `dir`, as the last call's run did, leaving its resume record.
void RunOnce(const std::string& dir) {
  BoundedRunOptions options;
  options.environment = kNode3;
  ASSERT_EQ(RunBoundedProgram(QUORVELN_BINARY, dir, options).result.exit_code, 0);
  ASSERT_TRUE(FileExists(dir + "/QUORVELN.SCN"));
}

// The check counts the clusters the run would take against the room the disk reports, so it
// foresees the full disk where the run meets it: a short write, a display file cut, the tally
// left, the resume record not saved. Where a resume record is there, a run short of room gives
// its room back; the check, which reads the record too, must leave it.
TEST(CheckForeseesTheRunTest, ANearlyFullDiskIsForeseen) {
  constexpr uint64_t kDiskBytes = 1 << 20;
  for (bool resumed : {false, true}) {
    for (uint64_t left : {0, 2048, 4096, 8192, 12288, 16384, 65536}) {
      SCOPED_TRACE(testing::Message() << left << " bytes left" << (resumed ? ", resumed" : ""));
      ScopedSmallDisk checked_disk(kDiskBytes);
      ScopedSmallDisk ran_disk(kDiskBytes);
      if (checked_disk.path.empty() || ran_disk.path.empty()) GTEST_SKIP() << checked_disk.why;
      for (const std::string& dir : {checked_disk.path, ran_disk.path}) {
        LayOutHost(dir);
        if (resumed) RunOnce(dir);
        ASSERT_TRUE(FillDisk(dir, "FILLER", left));
      }
      ExpectTheCheckForeseesTheRun(checked_disk.path, ran_disk.path);
    }
  }
}

}  // namespace

}  // namespace quorveln
