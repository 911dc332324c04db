// --check against the run on broken hosts, for the Windows program: each host is laid out twice,
// --check runs on one copy and the program on the other, and what the check foresees must be
// what the run then does: the exit code, the error-log entry byte for byte and every file the
// run makes, changes or removes; and the checked copy must stay as it was. The kinds of breakage
// are those Windows has: read-only files, directories where files belong, two names for one
// file (hard links, and paths spelt another way), a lock another process holds, a full disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check/check_host.h"
#include "platform/dos_services.h"
#include "testing/check_against_run.h"
#include "testing/held_file.h"
#include "testing/host_builder.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

const std::vector<std::pair<std::string, std::string>> kNode3 = {{"WCNODEID", "3"}};

void WriteConfig(const std::string& dir, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteWholeFile(dir + "\\QUORVELN.CFG", text);
}

void WithDisplayPaths(const std::string& dir, const std::string& path1, const std::string& path2) {
  WriteConfig(dir, {"THE BOARD", "Daily", "host\\", "logs\\", path1, path2});
}

void LayOutHost(const std::string& dir) {
  fs::create_directories(dir + "\\host");
  fs::create_directories(dir + "\\logs");
  WriteWholeFile(dir + "\\host\\MAKEWILD.DAT", MakeHostConfigRecord("host\\"));
  WriteWholeFile(dir + "\\host\\NODEINFO.DAT", MakeHostStatsRecord(WorkedExampleStatistics()));
  WriteWholeFile(dir + "\\logs\\ACTIVITY.003", MakeActivityLog({false, true}));
  WriteWholeFile(dir + "\\QUORVELN.DAT", MakeTallyRecord(6, CurrentMonth()));
  WithDisplayPaths(dir, "TOTALS.BBS", "PERIOD.BBS");
}

// Runs the program once in `dir`, as the last call's run did, leaving its resume record.
void RunOnce(const std::string& dir) {
  ASSERT_EQ(RunProgram(QUORVELN_BINARY, {}, dir, kNode3).exit_code, 0);
  ASSERT_TRUE(FileExists(dir + "\\QUORVELN.SCN"));
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// Read-only files cannot be removed, nor the directory that holds them.
void MakeAllWritable(const std::string& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  }
}

// The path the system itself gives the file or directory `path` opens, without "\\?\", or ""
// where nothing opens: one spelling of a file whatever drive, case, "." or ".." reached it.
std::string FinalPath(const fs::path& path) {
  HANDLE entry =
      CreateFileW(path.wstring().c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return "";
  wchar_t final_path[MAX_PATH + 8];
  DWORD length = GetFinalPathNameByHandleW(entry, final_path, MAX_PATH + 8, 0);
  CloseHandle(entry);
  if (length == 0 || length >= MAX_PATH + 8) return "";
  std::wstring wide(final_path, length);
  if (wide.rfind(L"\\\\?\\", 0) == 0) wide.erase(0, 4);
  return fs::path(wide).string();
}

// The file a DOS path of the run in `dir` reaches, as a name from `dir`, so that every spelling
// of it names the file the run changes. A path with a drive but no root is taken from the
// drive's current directory, `dir` in the run.
std::string ReachedName(const std::string& dir, const std::string& name) {
  fs::path path;
  if (name.size() >= 2 && name[1] == ':') {
    path = name.size() > 2 && (name[2] == '\\' || name[2] == '/') ? fs::path(name)
                                                                  : fs::path(dir) / name.substr(2);
  } else if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
    path = fs::path(dir).root_name().string() + name;
  } else {
    path = fs::path(dir) / name;
  }
  std::string reached = FinalPath(path);
  if (reached.empty()) reached = FinalPath(path.parent_path()) + "\\" + path.filename().string();
  std::string base = FoldedName(FinalPath(dir)) + "/";
  return FoldedName(reached).rfind(base, 0) == 0 ? reached.substr(base.size()) : reached;
}

// `dir` as wine's Z: drive, which is the Linux root, reaches it; empty where no such drive is.
std::string ThroughTheRootDrive(const std::string& dir) {
  using UnixFileName = char*(__cdecl*)(const wchar_t*);
  auto unix_file_name = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_file_name == nullptr) return "";
  char* unix_path = unix_file_name(fs::path(dir).wstring().c_str());
  if (unix_path == nullptr) return "";
  std::string path = "Z:" + std::string(unix_path);
  HeapFree(GetProcessHeap(), 0, unix_path);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return FinalPath(path).empty() ? "" : path;
}

// A lock directory's stamp as its holder writes it: a clock reading, the kind of region lock the
// holder holds, and whether it let go.
std::string Stamp(uint8_t kind, bool let_go) {
  return std::string("\x40\x30\x20\x10\x05", 5) + static_cast<char>(kind) +
         static_cast<char>(let_go ? 1 : 0);
}

// The host's lock directory with `stamp` in it.
void LockDirectoryWith(const std::string& dir, const std::string& stamp) {
  fs::create_directory(dir + "\\QUORVELN.LCD");
  WriteWholeFile(dir + "\\QUORVELN.LCD\\STAMP", stamp);
}

std::string ErrorLog(const std::string& dir) {
  std::string path = dir + "\\QUORVELN.ERR";
  return fs::is_regular_file(path) ? ReadWholeFile(path) : "";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

// Runs --check in `checked` and the program in `ran`, two copies of one host, and holds what the
// check foresees against what the run did. Returns the check's own exit code; `check_lines`, if
// given, gets its report.
int ExpectTheCheckForeseesTheRun(const std::string& checked, const std::string& ran,
                                 std::vector<std::string>* check_lines = nullptr) {
  Files checked_before = FilesUnder(checked);
  Files before = FilesUnder(ran);
  std::string old_log = ErrorLog(ran);
  ProgramResult check = RunProgram(QUORVELN_BINARY, {"--check"}, checked, kNode3);
  ProgramResult run = RunProgram(QUORVELN_BINARY, {}, ran, kNode3);
  EXPECT_EQ(FilesUnder(checked), checked_before) << "--check changed the directory";
  std::vector<std::string> lines = Lines(check.standard_output);
  if (check_lines != nullptr) *check_lines = lines;
  EXPECT_FALSE(lines.empty()) << check.standard_error;
  if (lines.empty()) return check.exit_code;
  ForeseenEnd foreseen = ReadVerdict(lines.back());
  EXPECT_EQ(foreseen.exit_code, run.exit_code) << check.standard_output << run.standard_error;
  std::string log = ErrorLog(ran);
  if (!foreseen.entry.empty() || log != old_log) {
    EXPECT_EQ(foreseen.entry, LastLogEntry(log));
  }
  auto reached = [&](const std::string& name) { return ReachedName(checked, name); };
  EXPECT_EQ(ForeseenChanges(lines, reached), ChangesBetween(before, FilesUnder(ran)))
      << check.standard_output;
  return check.exit_code;
}

struct BrokenHost {
  const char* name;
  std::function<void(const std::string& dir)> break_host;
};

const BrokenHost kBrokenHosts[] = {
    {"sound", nullptr},
    // Read-only files. Windows refuses to write or remove them; wine lets root write them but
    // not remove them.
    {"display-1-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "\\TOTALS.BBS", "old totals");
       MakeReadOnly(d + "\\TOTALS.BBS");
     }},
    {"display-2-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "\\PERIOD.BBS", "old period");
       MakeReadOnly(d + "\\PERIOD.BBS");
     }},
    {"tally-read-only", [](const std::string& d) { MakeReadOnly(d + "\\QUORVELN.DAT"); }},
    {"error-log-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "\\QUORVELN.ERR", "old entry\r\n");
       MakeReadOnly(d + "\\QUORVELN.ERR");
       fs::remove(d + "\\logs\\ACTIVITY.003");
     }},
    {"temporary-leftover-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "\\QUORVELN.TMP", "");
       MakeReadOnly(d + "\\QUORVELN.TMP");
     }},
    // The count of a run that stopped between the remove and the rename, in a read-only file:
    // put in place, it keeps its attribute, and the run's own replace cannot remove it.
    {"temporary-read-only-with-the-only-count",
     [](const std::string& d) {
       fs::rename(d + "\\QUORVELN.DAT", d + "\\QUORVELN.TMP");
       MakeReadOnly(d + "\\QUORVELN.TMP");
     }},
    {"lock-file-read-only",
     [](const std::string& d) {
       WriteWholeFile(d + "\\QUORVELN.LCK", "");
       MakeReadOnly(d + "\\QUORVELN.LCK");
     }},
    {"resume-record-read-only",
     [](const std::string& d) {
       RunOnce(d);
       MakeReadOnly(d + "\\QUORVELN.SCN");
     }},
    // A directory where the run makes or writes a file.
    {"display-1-a-directory",
     [](const std::string& d) { fs::create_directory(d + "\\TOTALS.BBS"); }},
    {"display-2-a-directory",
     [](const std::string& d) { fs::create_directory(d + "\\PERIOD.BBS"); }},
    {"tally-a-directory",
     [](const std::string& d) {
       fs::remove(d + "\\QUORVELN.DAT");
       fs::create_directory(d + "\\QUORVELN.DAT");
     }},
    {"error-log-a-directory",
     [](const std::string& d) {
       fs::create_directory(d + "\\QUORVELN.ERR");
       fs::remove(d + "\\logs\\ACTIVITY.003");
     }},
    {"temporary-a-directory",
     [](const std::string& d) { fs::create_directory(d + "\\QUORVELN.TMP"); }},
    {"lock-a-directory", [](const std::string& d) { fs::create_directory(d + "\\QUORVELN.LCK"); }},
    {"resume-record-a-directory",
     [](const std::string& d) { fs::create_directory(d + "\\QUORVELN.SCN"); }},
    // A lock directory a run left: one of this run's kind, which would hold the region lock yet,
    // or one that let go and could not remove it. The run takes it over at once, and removes it.
    {"lock-directory-left-by-a-stopped-run",
     [](const std::string& d) { LockDirectoryWith(d, Stamp(kWindowsRegionLock, false)); }},
    {"lock-directory-let-go",
     [](const std::string& d) { LockDirectoryWith(d, Stamp(kNoRegionLock, true)); }},
    // One a run without a region lock left (DOSBox), taken over once its stamp has stood for a
    // minute.
    {"lock-directory-of-a-run-without-a-region-lock",
     [](const std::string& d) { LockDirectoryWith(d, Stamp(kNoRegionLock, false)); }},
    {"lock-directory-a-file",
     [](const std::string& d) { WriteWholeFile(d + "\\QUORVELN.LCD", ""); }},
    {"display-1-directory-missing",
     [](const std::string& d) { WithDisplayPaths(d, "NONE\\TOTALS.BBS", "PERIOD.BBS"); }},
    {"display-2-under-a-file",
     [](const std::string& d) {
       WriteWholeFile(d + "\\FILE", "x");
       WithDisplayPaths(d, "TOTALS.BBS", "FILE\\PERIOD.BBS");
     }},
    // Display file 2 is display file 1 spelt another way: the period page goes over the totals,
    // or, in another letter case alone, after them.
    {"display-2-in-another-case",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", "totals.bbs"); }},
    {"display-2-through-dot",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", ".\\TOTALS.BBS"); }},
    {"display-2-through-dot-dot",
     [](const std::string& d) {
       fs::create_directory(d + "\\DISP");
       WithDisplayPaths(d, "DISP\\TOTALS.BBS", "DISP\\..\\DISP\\TOTALS.BBS");
     }},
    {"display-2-absolute",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", d + "\\TOTALS.BBS"); }},
    {"display-2-with-forward-slashes",
     [](const std::string& d) {
       fs::create_directory(d + "\\DISP");
       WithDisplayPaths(d, "DISP\\TOTALS.BBS", "DISP/TOTALS.BBS");
     }},
    {"display-2-through-the-drive",
     [](const std::string& d) {
       WithDisplayPaths(d, "TOTALS.BBS", fs::path(d).root_name().string() + "TOTALS.BBS");
     }},
    // A display file that is one of the run's inputs by another name: the run writes its page
    // over that file.
    {"display-1-the-configuration-through-dot",
     [](const std::string& d) { WithDisplayPaths(d, ".\\quorveln.cfg", "PERIOD.BBS"); }},
    {"display-1-the-configuration-from-the-parent",
     [](const std::string& d) {
       WithDisplayPaths(d, "..\\" + fs::path(d).filename().string() + "\\QUORVELN.CFG",
                        "PERIOD.BBS");
     }},
    {"display-2-the-activity-log-with-forward-slashes",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", "logs/activity.003"); }},
    {"display-1-the-tally-absolute",
     [](const std::string& d) { WithDisplayPaths(d, d + "\\QUORVELN.DAT", "PERIOD.BBS"); }},
    // The host's records read through wine's drive of the Linux root, the page written through
    // the drive the host is on.
    {"display-1-the-statistics-through-another-drive",
     [](const std::string& d) {
       std::string other = ThroughTheRootDrive(d);
       ASSERT_FALSE(other.empty()) << "no second drive reaches " << d;
       WriteWholeFile(d + "\\host\\MAKEWILD.DAT", MakeHostConfigRecord(other + "\\host\\"));
       WithDisplayPaths(d, "host\\NODEINFO.DAT", "PERIOD.BBS");
     }},
    // Hard links: one file, two names.
    {"display-1-a-hard-link-to-the-configuration",
     [](const std::string& d) { fs::create_hard_link(d + "\\QUORVELN.CFG", d + "\\TOTALS.BBS"); }},
    {"display-1-a-hard-link-to-the-host-configuration",
     [](const std::string& d) {
       fs::create_hard_link(d + "\\host\\MAKEWILD.DAT", d + "\\TOTALS.BBS");
     }},
    {"display-1-a-hard-link-to-the-statistics",
     [](const std::string& d) {
       fs::create_hard_link(d + "\\host\\NODEINFO.DAT", d + "\\TOTALS.BBS");
     }},
    {"display-2-a-hard-link-to-the-activity-log",
     [](const std::string& d) {
       fs::create_hard_link(d + "\\logs\\ACTIVITY.003", d + "\\PERIOD.BBS");
     }},
    // The replace parts the display file from the tally: the new tally is another file.
    {"display-1-a-hard-link-to-the-tally",
     [](const std::string& d) { fs::create_hard_link(d + "\\QUORVELN.DAT", d + "\\TOTALS.BBS"); }},
    {"display-1-a-hard-link-to-the-error-log",
     [](const std::string& d) {
       WriteWholeFile(d + "\\QUORVELN.ERR", "old entry\r\n");
       fs::create_hard_link(d + "\\QUORVELN.ERR", d + "\\TOTALS.BBS");
     }},
    {"display-2-a-hard-link-to-display-1",
     [](const std::string& d) {
       WriteWholeFile(d + "\\TOTALS.BBS", "old totals");
       fs::create_hard_link(d + "\\TOTALS.BBS", d + "\\PERIOD.BBS");
     }},
    {"tally-with-a-second-name",
     [](const std::string& d) { fs::create_hard_link(d + "\\QUORVELN.DAT", d + "\\OTHER.DAT"); }},
    {"resume-record-with-a-second-name",
     [](const std::string& d) {
       RunOnce(d);
       fs::create_hard_link(d + "\\QUORVELN.SCN", d + "\\OTHER.SCN");
     }},
    // What a run before this one left.
    {"display-files-rewritten",
     [](const std::string& d) {
       WriteWholeFile(d + "\\TOTALS.BBS", "old totals");
       WriteWholeFile(d + "\\PERIOD.BBS", "old period");
     }},
    {"error-log-appended",
     [](const std::string& d) {
       WriteWholeFile(d + "\\QUORVELN.ERR", "old entry\r\n\x1A");
       fs::remove(d + "\\logs\\ACTIVITY.003");
     }},
    {"interrupted-replace",
     [](const std::string& d) { fs::rename(d + "\\QUORVELN.DAT", d + "\\QUORVELN.TMP"); }},
    {"short-tally", [](const std::string& d) { WriteWholeFile(d + "\\QUORVELN.DAT", "\x06"); }},
};

TEST(CheckForeseesTheRunTest, OnEveryBrokenHostTheCheckSaysWhatTheRunDoes) {
  ScopedTempDir temp;
  int number = 0;
  for (const BrokenHost& host : kBrokenHosts) {
    SCOPED_TRACE(host.name);
    // Short names, so that a path through them fits into a line of the configuration.
    std::string checked = temp.path + "\\" + std::to_string(++number) + "c";
    std::string ran = temp.path + "\\" + std::to_string(number) + "r";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      if (host.break_host) host.break_host(dir);
    }
    (void)ExpectTheCheckForeseesTheRun(checked, ran);
    for (const std::string& dir : {checked, ran}) MakeAllWritable(dir);
  }
}

// Another node's run (or a hung one) holds the host's lock, or the error log's, on one copy:
// the check tries the lock without waiting, cannot know when it is let go, says so with an exit
// code of its own, and tells what the run does once it has the lock, which is what the run on
// the other copy, where nobody holds it, does.
TEST(CheckForeseesTheRunTest, ALockAnotherProcessHoldsIsForeseenAsAWait) {
  ScopedTempDir temp;
  for (const char* lock : {"QUORVELN.LCK", "QUORVELN.ELK"}) {
    SCOPED_TRACE(lock);
    std::string checked = temp.path + "\\" + lock + "-checked";
    std::string ran = temp.path + "\\" + lock + "-ran";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      WriteWholeFile(dir + "\\" + lock, "");
      // The error log's lock is taken only on the way to an entry.
      if (std::string(lock) == "QUORVELN.ELK") fs::remove(dir + "\\logs\\ACTIVITY.003");
    }
    std::vector<std::string> lines;
    {
      HeldFile holder(checked + "\\" + lock, HeldFile::Locked::kLocked);
      ASSERT_EQ(holder.open_error, 0);
      EXPECT_EQ(ExpectTheCheckForeseesTheRun(checked, ran, &lines), kCannotForeseeExitCode);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("verdict: cannot foresee when a run here would go on: another "
                                 "process holds the lock on \"" +
                                     std::string(lock) + "\" now",
                                 0),
              0u)
        << lines.back();
  }
}

// Where a small disk can be had, the check counts the clusters the run would take against the
// room it reports, and foresees the full disk where the run meets it.
TEST(CheckForeseesTheRunTest, ANearlyFullDiskIsForeseen) {
  for (uint64_t left : {0, 4096, 12288}) {
    SCOPED_TRACE(testing::Message() << left << " bytes left");
    ScopedSmallDisk checked_disk(1 << 20);
    ScopedSmallDisk ran_disk(1 << 20);
    if (checked_disk.path.empty() || ran_disk.path.empty()) GTEST_SKIP() << checked_disk.why;
    for (const std::string& dir : {checked_disk.path, ran_disk.path}) {
      LayOutHost(dir);
      ASSERT_TRUE(FillDisk(dir, "FILLER", left));
    }
    (void)ExpectTheCheckForeseesTheRun(checked_disk.path, ran_disk.path);
  }
}

}  // namespace

}  // namespace quorveln
