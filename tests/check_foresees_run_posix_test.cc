// --check against the run on broken hosts: each host is laid out twice, --check runs on one copy
// and the program on the other, and what the check foresees must be what the run then does: the
// exit code, the error-log entry byte for byte and every file the run makes, changes or removes;
// and the checked copy must stay as it was.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "check/check_host.h"
#include "testing/check_against_run.h"
#include "testing/host_builder.h"
#include "testing/run_bounded_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// The file a DOS path of the run reaches in `dir`, as a name from `dir`: the drive D: (mapped to
// the current directory) dropped, links followed and "." and ".." gone, so that every spelling
// and every link names the file the run changes.
std::string ReachedName(const std::string& dir, std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (name.rfind("D:", 0) == 0 || name.rfind("d:", 0) == 0) name = "./" + name.substr(2);
  // Each name as the lookup finds it, in any letter case.
  fs::path path = fs::path(name).is_absolute() ? fs::path("/") : fs::path(dir);
  for (const fs::path& part : fs::path(name).relative_path()) {
    fs::path next = path / part;
    std::error_code ignored;
    if (!fs::exists(fs::symlink_status(next)) && fs::is_directory(path)) {
      for (const auto& entry : fs::directory_iterator(path, ignored)) {
        if (FoldedName(entry.path().filename().string()) == FoldedName(part.string()))
          next = entry.path();
      }
    }
    path = next;
  }
  for (int i = 0; i < 8 && fs::is_symlink(path); ++i) {
    fs::path target = fs::read_symlink(path);
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return fs::weakly_canonical(path).lexically_relative(fs::weakly_canonical(dir)).generic_string();
}

// The file a DOS name as the check quotes it for the host checked in `checked` reaches in its
// twin `ran`: a path that names the checked copy itself ("../NAME-checked/", absolute) names the
// other, and the names are found as the run left its copy (where the run replaced a link by a
// file, the name is the file's).
std::string ReachedInTwin(const std::string& checked, const std::string& ran, std::string name) {
  std::string copy = fs::path(checked).filename().string();
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  if (size_t at = upper(name).find(upper(copy)); at != std::string::npos) {
    name.replace(at, copy.size(), fs::path(ran).filename().string());
  }
  return ReachedName(ran, name);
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

const std::vector<std::pair<std::string, std::string>> kNode3 = {
    {"WCNODEID", "3"}, {"QUORVELN_DRIVE_C", ""}, {"QUORVELN_DRIVE_D", "."}};

// Runs the program once in `dir`, as the last call's run did, leaving its resume record.
void RunOnce(const std::string& dir) {
  BoundedRunOptions options;
  options.environment = kNode3;
  ASSERT_EQ(RunBoundedProgram(QUORVELN_BINARY, dir, options).result.exit_code, 0);
  ASSERT_TRUE(FileExists(dir + "/QUORVELN.SCN"));
}

// Only root may set these, and not every file system keeps them: where they cannot be set, both
// copies stay as they are, and the check must still foresee the run.
void SetFixed(const std::string& path, FixedAttribute attribute) {
  (void)SetFixedAttribute(path, attribute);
}

// What both the check and the run run under.
struct RunLimits {
  int64_t file_size = -1;  // ulimit -f, in bytes
  int open_files = -1;     // ulimit -n
  int user = -1;           // the account they run as
};

struct BrokenHost {
  const char* name;
  std::function<void(const std::string& dir)> break_host;
  int64_t file_size_limit = -1;
  int open_file_limit = -1;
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
    // A display file that is one of the run's inputs under a second name: the run writes its
    // page over that file.
    {"display-1-a-hard-link-to-the-configuration",
     [](const std::string& d) { fs::create_hard_link(d + "/QUORVELN.CFG", d + "/TOTALS.BBS"); }},
    {"display-1-a-link-to-the-configuration",
     [](const std::string& d) { fs::create_symlink("QUORVELN.CFG", d + "/TOTALS.BBS"); }},
    {"display-1-a-hard-link-to-the-statistics",
     [](const std::string& d) {
       fs::create_hard_link(d + "/host/NODEINFO.DAT", d + "/TOTALS.BBS");
     }},
    {"display-1-a-link-to-the-host-configuration",
     [](const std::string& d) { fs::create_symlink("host/MAKEWILD.DAT", d + "/TOTALS.BBS"); }},
    {"display-2-a-hard-link-to-the-activity-log",
     [](const std::string& d) {
       fs::create_hard_link(d + "/logs/ACTIVITY.003", d + "/PERIOD.BBS");
     }},
    {"display-1-a-link-to-the-tally",
     [](const std::string& d) { fs::create_symlink("QUORVELN.DAT", d + "/TOTALS.BBS"); }},
    {"display-1-a-hard-link-to-the-error-log",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.ERR", "old entry\r\n");
       fs::create_hard_link(d + "/QUORVELN.ERR", d + "/TOTALS.BBS");
     }},
    // The tally's replace removes QUORVELN.DAT and renames the new record onto its name: what
    // the name reaches changes, while a second name keeps the old file.
    {"display-1-a-hard-link-to-the-tally",
     [](const std::string& d) { fs::create_hard_link(d + "/QUORVELN.DAT", d + "/TOTALS.BBS"); }},
    {"display-2-a-hard-link-to-a-leftover-temporary",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", MakeTallyRecord(2, CurrentMonth()));
       fs::create_hard_link(d + "/QUORVELN.TMP", d + "/PERIOD.BBS");
     }},
    {"display-1-a-hard-link-to-the-only-stored-count",
     [](const std::string& d) {
       fs::rename(d + "/QUORVELN.DAT", d + "/QUORVELN.TMP");
       fs::create_hard_link(d + "/QUORVELN.TMP", d + "/TOTALS.BBS");
     }},
    {"error-log-a-hard-link-to-the-tally",
     [](const std::string& d) {
       fs::create_hard_link(d + "/QUORVELN.DAT", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    // Display file 2 is display file 1 spelled another way: the period page goes over the totals.
    {"display-2-through-dot-dot",
     [](const std::string& d) {
       fs::create_directory(d + "/DISP");
       WithDisplayPaths(d, "DISP\\TOTALS.BBS", "DISP\\..\\DISP\\TOTALS.BBS");
     }},
    {"display-2-absolute",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", d + "/TOTALS.BBS"); }},
    {"display-2-through-a-drive",
     [](const std::string& d) { WithDisplayPaths(d, "TOTALS.BBS", "D:\\TOTALS.BBS"); }},
    {"display-2-a-link-to-display-1",
     [](const std::string& d) { fs::create_symlink("TOTALS.BBS", d + "/PERIOD.BBS"); }},
    // Links the run's opens follow.
    {"display-1-a-link-to-a-missing-file",
     [](const std::string& d) {
       fs::create_directory(d + "/PAGES");
       fs::create_symlink("PAGES/TOTALS.BBS", d + "/TOTALS.BBS");
     }},
    {"error-log-a-link-to-a-missing-file",
     [](const std::string& d) {
       fs::create_directory(d + "/LOGS2");
       fs::create_symlink("LOGS2/QUORVELN.ERR", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"display-1-a-link-to-itself",
     [](const std::string& d) { fs::create_symlink("TOTALS.BBS", d + "/TOTALS.BBS"); }},
    {"display-files-two-links-in-a-circle",
     [](const std::string& d) {
       fs::create_symlink("PERIOD.BBS", d + "/TOTALS.BBS");
       fs::create_symlink("TOTALS.BBS", d + "/PERIOD.BBS");
     }},
    {"display-directory-a-dangling-link",
     [](const std::string& d) {
       fs::create_directory_symlink("gone", d + "/DISP");
       WithDisplayPaths(d, "DISP/TOTALS.BBS", "PERIOD.BBS");
     }},
    {"resume-record-a-link",
     [](const std::string& d) {
       WriteWholeFile(d + "/OTHER.SCN", "");
       fs::create_symlink("OTHER.SCN", d + "/QUORVELN.SCN");
     }},
    // Writes, removes and renames judged by what the system itself refuses, to root too.
    {"tally-write-only",
     [](const std::string& d) { fs::permissions(d + "/QUORVELN.DAT", fs::perms::owner_write); }},
    {"tally-immutable",
     [](const std::string& d) { SetFixed(d + "/QUORVELN.DAT", FixedAttribute::kImmutable); }},
    {"tally-append-only",
     [](const std::string& d) { SetFixed(d + "/QUORVELN.DAT", FixedAttribute::kAppendOnly); }},
    {"display-1-immutable",
     [](const std::string& d) {
       WriteWholeFile(d + "/TOTALS.BBS", "old totals");
       SetFixed(d + "/TOTALS.BBS", FixedAttribute::kImmutable);
     }},
    {"display-2-append-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/PERIOD.BBS", "old period");
       SetFixed(d + "/PERIOD.BBS", FixedAttribute::kAppendOnly);
     }},
    {"error-log-append-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.ERR", "old entry\r\n");
       SetFixed(d + "/QUORVELN.ERR", FixedAttribute::kAppendOnly);
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"temporary-leftover-immutable",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", "");
       SetFixed(d + "/QUORVELN.TMP", FixedAttribute::kImmutable);
     }},
    {"directory-append-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", "");
       SetFixed(d, FixedAttribute::kAppendOnly);
     }},
    // A file-size limit cuts a page as a full disk does.
    {"file-size-limit-in-the-totals", nullptr, 1000},
    {"file-size-limit-in-the-period", nullptr, 2600},
    {"file-size-limit-below-the-tally", nullptr, 2},
    // An open-file limit the run meets where it holds the most files open at once.
    {"open-file-limit-4", nullptr, -1, 4},
    {"open-file-limit-5", nullptr, -1, 5},
    {"open-file-limit-6", nullptr, -1, 6},
    {"display-1-the-configuration-from-the-parent",
     [](const std::string& d) {
       WithDisplayPaths(d, "../" + fs::path(d).filename().string() + "/QUORVELN.CFG", "P.BBS");
     }},
    {"resume-record-with-a-second-name",
     [](const std::string& d) {
       RunOnce(d);
       fs::create_hard_link(d + "/QUORVELN.SCN", d + "/OTHER.SCN");
     }},
    // A single file mounted over the tally: no remove or rename moves a mount point.
    {"tally-a-mount-point",
     [](const std::string& d) {
       WriteWholeFile(d + "/MOUNTED.DAT", MakeTallyRecord(3, CurrentMonth()));
       // Only root may mount; elsewhere both copies stay as they are (see SetFixed).
       (void)mount((d + "/MOUNTED.DAT").c_str(), (d + "/QUORVELN.DAT").c_str(), nullptr, MS_BIND,
                   nullptr);
     }},
    // FIFOs, where the run's opens refuse anything but a plain file at once.
    {"tally-a-fifo",
     [](const std::string& d) {
       fs::remove(d + "/QUORVELN.DAT");
       ASSERT_EQ(mkfifo((d + "/QUORVELN.DAT").c_str(), 0666), 0);
     }},
    {"error-log-a-fifo",
     [](const std::string& d) {
       ASSERT_EQ(mkfifo((d + "/QUORVELN.ERR").c_str(), 0666), 0);
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"temporary-a-fifo",
     [](const std::string& d) {
       ASSERT_EQ(mkfifo((d + "/QUORVELN.TMP").c_str(), 0666), 0);
     }},
    {"temporary-a-fifo-without-the-tally",
     [](const std::string& d) {
       fs::remove(d + "/QUORVELN.DAT");
       ASSERT_EQ(mkfifo((d + "/QUORVELN.TMP").c_str(), 0666), 0);
     }},
    {"resume-record-a-fifo",
     [](const std::string& d) {
       ASSERT_EQ(mkfifo((d + "/QUORVELN.SCN").c_str(), 0666), 0);
     }},
    {"colours-a-fifo",
     [](const std::string& d) {
       ASSERT_EQ(mkfifo((d + "/QuorVeln.CLR").c_str(), 0666), 0);
     }},
    {"lock-a-fifo",
     [](const std::string& d) {
       ASSERT_EQ(mkfifo((d + "/QUORVELN.LCK").c_str(), 0666), 0);
     }},
    {"configuration-a-fifo",
     [](const std::string& d) {
       fs::remove(d + "/QUORVELN.CFG");
       ASSERT_EQ(mkfifo((d + "/QUORVELN.CFG").c_str(), 0666), 0);
     }},
    {"statistics-a-fifo",
     [](const std::string& d) {
       fs::remove(d + "/host/NODEINFO.DAT");
       ASSERT_EQ(mkfifo((d + "/host/NODEINFO.DAT").c_str(), 0666), 0);
     }},
    // Links and second names among the run's own files: a remove or rename takes the link, an
    // open follows it.
    {"error-log-a-link-to-itself",
     [](const std::string& d) {
       fs::create_symlink("QUORVELN.ERR", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"tally-a-dangling-link",
     [](const std::string& d) {
       fs::remove(d + "/QUORVELN.DAT");
       fs::create_symlink("gone/X.DAT", d + "/QUORVELN.DAT");
     }},
    {"tally-a-link-to-another-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/KEEP");
       fs::rename(d + "/QUORVELN.DAT", d + "/KEEP/REAL.DAT");
       fs::create_symlink("KEEP/REAL.DAT", d + "/QUORVELN.DAT");
     }},
    {"tally-a-link-to-a-missing-file",
     [](const std::string& d) {
       fs::create_directory(d + "/KEEP");
       fs::remove(d + "/QUORVELN.DAT");
       fs::create_symlink("KEEP/REAL.DAT", d + "/QUORVELN.DAT");
     }},
    {"temporary-a-link-to-another-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/KEEP");
       WriteWholeFile(d + "/KEEP/T", "xy");
       fs::create_symlink("KEEP/T", d + "/QUORVELN.TMP");
     }},
    {"temporary-a-link-to-a-missing-file",
     [](const std::string& d) {
       fs::create_directory(d + "/KEEP");
       fs::create_symlink("KEEP/T", d + "/QUORVELN.TMP");
     }},
    {"temporary-a-link-to-the-only-stored-count",
     [](const std::string& d) {
       fs::create_directory(d + "/KEEP");
       fs::rename(d + "/QUORVELN.DAT", d + "/KEEP/T");
       fs::create_symlink("KEEP/T", d + "/QUORVELN.TMP");
     }},
    {"display-2-a-hard-link-to-display-1",
     [](const std::string& d) {
       WriteWholeFile(d + "/TOTALS.BBS", "old");
       fs::create_hard_link(d + "/TOTALS.BBS", d + "/PERIOD.BBS");
     }},
    {"display-1-a-link-to-the-temporary",
     [](const std::string& d) {
       fs::create_symlink("QUORVELN.TMP", d + "/TOTALS.BBS");
     }},
    {"display-1-a-link-to-the-resume-record",
     [](const std::string& d) {
       fs::create_symlink("QUORVELN.SCN", d + "/TOTALS.BBS");
     }},
    {"display-1-a-link-to-the-lock",
     [](const std::string& d) {
       fs::create_symlink("QUORVELN.LCK", d + "/TOTALS.BBS");
     }},
    {"display-1-a-hard-link-to-the-resume-record",
     [](const std::string& d) {
       RunOnce(d);
       fs::remove(d + "/TOTALS.BBS");
       fs::create_hard_link(d + "/QUORVELN.SCN", d + "/TOTALS.BBS");
     }},
    {"display-1-a-hard-link-to-the-lock",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.LCK", "");
       fs::create_hard_link(d + "/QUORVELN.LCK", d + "/TOTALS.BBS");
     }},
    {"error-log-a-link-to-display-1",
     [](const std::string& d) {
       fs::create_symlink("TOTALS.BBS", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"error-log-a-hard-link-to-display-1",
     [](const std::string& d) {
       WriteWholeFile(d + "/TOTALS.BBS", "old");
       fs::create_hard_link(d + "/TOTALS.BBS", d + "/QUORVELN.ERR");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    // Display files that are no plain file.
    {"display-1-the-current-directory",
     [](const std::string& d) {
       WithDisplayPaths(d, ".", "PERIOD.BBS");
     }},
    {"display-2-a-device",
     [](const std::string& d) {
       WithDisplayPaths(d, "TOTALS.BBS", "/dev/null");
     }},
    {"display-2-a-full-device",
     [](const std::string& d) {
       WithDisplayPaths(d, "TOTALS.BBS", "/dev/full");
     }},
    {"display-1-a-program",
     [](const std::string& d) {
       fs::copy_file(QUORVELN_BINARY, d + "/PROG");
       WithDisplayPaths(d, "PROG", "PERIOD.BBS");
     }},
    // Limits met on the way to the tally, the resume record and the error log.
    {"file-size-limit-of-the-tally", nullptr, 4},
    {"file-size-limit-in-the-error-log", nullptr, 128},
    {"file-size-limit-in-an-old-error-log",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.ERR", std::string(3000, 'x'));
       fs::remove(d + "/logs/ACTIVITY.003");
     }, 3050},
    {"open-file-limit-4-on-the-way-to-the-log",
     [](const std::string& d) {
       fs::remove(d + "/logs/ACTIVITY.003");
     }, -1, 4},
    {"open-file-limit-5-on-the-way-to-the-log",
     [](const std::string& d) {
       fs::remove(d + "/logs/ACTIVITY.003");
     }, -1, 5},
    // Attributes and kinds that refuse the run's own files.
    {"tally-immutable-beside-a-temporary",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", "");
       SetFixed(d + "/QUORVELN.DAT", FixedAttribute::kImmutable);
     }},
    {"temporary-append-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.TMP", "");
       SetFixed(d + "/QUORVELN.TMP", FixedAttribute::kAppendOnly);
     }},
    {"lock-immutable",
     [](const std::string& d) {
       WriteWholeFile(d + "/QUORVELN.LCK", "");
       SetFixed(d + "/QUORVELN.LCK", FixedAttribute::kImmutable);
     }},
    {"resume-record-immutable",
     [](const std::string& d) {
       RunOnce(d);
       SetFixed(d + "/QUORVELN.SCN", FixedAttribute::kImmutable);
     }},
    {"resume-record-append-only",
     [](const std::string& d) {
       RunOnce(d);
       SetFixed(d + "/QUORVELN.SCN", FixedAttribute::kAppendOnly);
     }},
    {"directory-immutable", [](const std::string& d) { SetFixed(d, FixedAttribute::kImmutable); }},
    {"directory-append-only-without-a-temporary",
     [](const std::string& d) {
       SetFixed(d, FixedAttribute::kAppendOnly);
     }},
    {"resume-record-a-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/QUORVELN.SCN");
     }},
    {"colours-a-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/QuorVeln.CLR");
     }},
    {"colours-write-only",
     [](const std::string& d) {
       WriteWholeFile(d + "/QuorVeln.CLR", "0123456789");
       fs::permissions(d + "/QuorVeln.CLR", fs::perms::owner_write);
     }},
    {"error-log-lock-a-directory",
     [](const std::string& d) {
       fs::create_directory(d + "/QUORVELN.ELK");
       fs::remove(d + "/logs/ACTIVITY.003");
     }},
    {"statistics-out-of-range",
     [](const std::string& d) {
       HostStatistics stats = WorkedExampleStatistics();
       stats.total_files = 10000000;
       WriteWholeFile(d + "/host/NODEINFO.DAT", MakeHostStatsRecord(stats));
     }},
};

// The error log in `dir`, through a link as the run writes it.
std::string ErrorLog(const std::string& dir) {
  std::string path = dir + "/QUORVELN.ERR";
  std::error_code loop;
  return fs::is_regular_file(path, loop) ? ReadWholeFile(path) : "";
}

// Runs --check in `checked` and the program in `ran`, two copies of one host, and holds what the
// check foresees against what the run did.
// The programs' output goes through pipes, since the disk under the host may be full.
// Returns the check's own exit code; `check_lines`, if given, gets the check's report.
int ExpectTheCheckForeseesTheRun(const std::string& checked, const std::string& ran,
                                 const RunLimits& limits = {},
                                 std::vector<std::string>* check_lines = nullptr) {
  Files checked_before = FilesUnder(checked);
  Files before = FilesUnder(ran);
  std::string old_log = ErrorLog(ran);
  BoundedRunOptions options;
  options.environment = kNode3;
  options.file_size_limit = limits.file_size;
  options.open_file_limit = limits.open_files;
  options.user = limits.user;
  options.argument = "--check";
  ProgramResult check = RunBoundedProgram(QUORVELN_BINARY, checked, options).result;
  options.argument.clear();
  ProgramResult run = RunBoundedProgram(QUORVELN_BINARY, ran, options).result;
  EXPECT_EQ(FilesUnder(checked), checked_before) << "--check changed the directory";
  std::vector<std::string> lines = SplitLines(check.standard_output);
  if (check_lines != nullptr) *check_lines = lines;
  EXPECT_FALSE(lines.empty()) << check.standard_error;
  if (lines.empty()) return check.exit_code;
  ForeseenEnd foreseen = ReadVerdict(lines.back());
  EXPECT_EQ(foreseen.exit_code, run.exit_code) << check.standard_output << run.standard_error;
  Files after = FilesUnder(ran);
  std::string log = ErrorLog(ran);
  // A run-time error may leave part of an entry, which the files' sizes tell.
  if (!foreseen.entry.empty() || (log != old_log && run.exit_code == 0)) {
    EXPECT_EQ(foreseen.entry, LastLogEntry(log));
  }
  auto reached = [&](const std::string& name) { return ReachedInTwin(checked, ran, name); };
  EXPECT_EQ(ForeseenChanges(lines, reached, &before), ChangesBetween(before, after))
      << check.standard_output;
  return check.exit_code;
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
    (void)ExpectTheCheckForeseesTheRun(
        checked, ran, {.file_size = host.file_size_limit, .open_files = host.open_file_limit});
    for (const std::string& dir : {checked, ran}) {
      ClearFixedAttributes(dir);
      umount2((dir + "/QUORVELN.DAT").c_str(), MNT_DETACH);
    }
  }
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
      (void)ExpectTheCheckForeseesTheRun(checked_disk.path, ran_disk.path);
    }
  }
}

// The room of each disk as this process may take it: a disk with no inode left takes no new name
// however many blocks it has, root may take the blocks kept back from other users, and a display
// directory on a full disk of its own is full while the current directory has room.
// Makes everything under `dir` and `dir` itself the account's, as a sysop's own host is.
void GiveTo(const std::string& dir, int user) {
  ASSERT_EQ(lchown(dir.c_str(), user, user), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ASSERT_EQ(lchown(entry.path().c_str(), user, user), 0);
  }
}

// Permissions bind a sysop's account, not root: the check and the run run as another user, on
// hosts of that user's, and the directory's rules decide (its write permission, the sticky bit's
// owner rule).
TEST(CheckForeseesTheRunTest, OnASysopsAccountThePermissionsAreForeseen) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can play another account";
  constexpr int kSysop = 65534;
  const BrokenHost hosts[] = {
      {"current-directory-read-only-with-a-leftover-temporary",
       [](const std::string& d) {
         WriteWholeFile(d + "/QUORVELN.TMP", MakeTallyRecord(4, CurrentMonth()));
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"current-directory-read-only",
       [](const std::string& d) {
         WriteWholeFile(d + "/TOTALS.BBS", "old totals");
         WriteWholeFile(d + "/PERIOD.BBS", "old period");
         WriteWholeFile(d + "/QUORVELN.LCK", "");
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"sticky-directory-tally-of-another-user",
       [](const std::string& d) {
         ASSERT_EQ(lchown((d + "/QUORVELN.DAT").c_str(), 0, 0), 0);
         fs::permissions(d + "/QUORVELN.DAT", fs::perms::all);
         ASSERT_EQ(lchown(d.c_str(), 0, 0), 0);
         fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
       }},
      {"tally-write-only",
       [](const std::string& d) { fs::permissions(d + "/QUORVELN.DAT", fs::perms::owner_write); }},
      {"colours-unreadable",
       [](const std::string& d) {
         WriteWholeFile(d + "/QuorVeln.CLR", "0123456789");
         fs::permissions(d + "/QuorVeln.CLR", fs::perms::owner_write);
       }},
      {"statistics-unreadable",
       [](const std::string& d) {
         fs::permissions(d + "/host/NODEINFO.DAT", fs::perms::owner_write);
       }},
      {"configuration-unreadable",
       [](const std::string& d) { fs::permissions(d + "/QUORVELN.CFG", fs::perms::owner_write); }},
      {"activity-log-unreadable",
       [](const std::string& d) {
         fs::permissions(d + "/logs/ACTIVITY.003", fs::perms::owner_write);
       }},
      {"activity-log-directory-without-search-permission",
       [](const std::string& d) {
         fs::permissions(d + "/logs", fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"display-directory-read-only",
       [](const std::string& d) {
         fs::create_directory(d + "/DISP");
         WriteWholeFile(d + "/DISP/TOTALS.BBS", "old");
         fs::permissions(d + "/DISP", fs::perms::owner_read | fs::perms::owner_exec);
         WithDisplayPaths(d, "DISP/TOTALS.BBS", "DISP/PERIOD.BBS");
       }},
      {"current-directory-read-only-on-the-way-to-the-log",
       [](const std::string& d) {
         fs::remove(d + "/logs/ACTIVITY.003");
         WriteWholeFile(d + "/QUORVELN.LCK", "");
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"current-directory-read-only-with-an-old-log",
       [](const std::string& d) {
         fs::remove(d + "/logs/ACTIVITY.003");
         WriteWholeFile(d + "/QUORVELN.LCK", "");
         WriteWholeFile(d + "/QUORVELN.ERR", "old\r\n");
         WriteWholeFile(d + "/QUORVELN.ELK", "");
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       }},
      {"sticky-directory-temporary-of-another-user",
       [](const std::string& d) {
         WriteWholeFile(d + "/QUORVELN.TMP", "");
         ASSERT_EQ(lchown((d + "/QUORVELN.TMP").c_str(), 0, 0), 0);
         fs::permissions(d + "/QUORVELN.TMP", fs::perms::all);
         ASSERT_EQ(lchown(d.c_str(), 0, 0), 0);
         fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
       }},
      {"sticky-directory-lock-of-another-user",
       [](const std::string& d) {
         WriteWholeFile(d + "/QUORVELN.LCK", "");
         ASSERT_EQ(lchown((d + "/QUORVELN.LCK").c_str(), 0, 0), 0);
         fs::permissions(d + "/QUORVELN.LCK", fs::perms::owner_read);
         ASSERT_EQ(lchown(d.c_str(), 0, 0), 0);
         fs::permissions(d, fs::perms::all | fs::perms::sticky_bit);
       }},
      {"tally-of-another-user",
       [](const std::string& d) {
         ASSERT_EQ(lchown((d + "/QUORVELN.DAT").c_str(), 0, 0), 0);
         fs::permissions(d + "/QUORVELN.DAT",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
       }},
      {"display-1-of-another-user",
       [](const std::string& d) {
         WriteWholeFile(d + "/TOTALS.BBS", "old");
         ASSERT_EQ(lchown((d + "/TOTALS.BBS").c_str(), 0, 0), 0);
         fs::permissions(d + "/TOTALS.BBS",
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
       }},
      {"display-directory-without-search-permission",
       [](const std::string& d) {
         fs::create_directory(d + "/DISP");
         fs::permissions(d + "/DISP", fs::perms::owner_read | fs::perms::owner_write);
         WithDisplayPaths(d, "DISP/TOTALS.BBS", "PERIOD.BBS");
       }},
  };
  ScopedTempDir temp;
  fs::permissions(temp.path, fs::perms::all);
  for (const BrokenHost& host : hosts) {
    SCOPED_TRACE(host.name);
    std::string checked = temp.path + "/" + host.name + "-checked";
    std::string ran = temp.path + "/" + host.name + "-ran";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      GiveTo(dir, kSysop);
      host.break_host(dir);
    }
    (void)ExpectTheCheckForeseesTheRun(checked, ran, {.user = kSysop});
  }
}

using Disks = std::vector<std::unique_ptr<ScopedSmallDisk>>;

TEST(CheckForeseesTheRunTest, TheRoomOfEachDiskIsForeseenAsThisUserMayTakeIt) {
  constexpr uint64_t kDiskBytes = 1 << 20;
  struct Case {
    const char* what;
    uint64_t inodes;
    uint32_t block_size;
    uint32_t reserved_percent;
    std::function<void(const std::string& dir, Disks& inner)> fill;
  };
  std::vector<Case> cases = {
      {"no inode left", 64, 0, 0, [](const std::string& d, Disks&) { FillInodes(d); }},
      {"only root's reserved blocks left", 0, 1024, 5,
       [](const std::string& d, Disks&) { ASSERT_TRUE(FillDisk(d, "FILLER", 0)); }},
      {"the display directory on a full disk of its own", 0, 0, 0,
       [](const std::string& d, Disks& inner) {
         fs::create_directory(d + "/DISP");
         inner.push_back(std::make_unique<ScopedSmallDisk>(64 * 1024, 0, 0, 0, d + "/DISP"));
         ASSERT_FALSE(inner.back()->path.empty()) << inner.back()->why;
         ASSERT_TRUE(FillDisk(d + "/DISP", "FILLER", 0));
         WithDisplayPaths(d, "DISP/TOTALS.BBS", "PERIOD.BBS");
       }},
  };
  for (uint64_t left : {4096, 8192, 16384}) {
    cases.push_back({"an old page all holes, whose create gives back only what it takes", 0, 0, 0,
                     [left](const std::string& d, Disks&) {
                       WriteWholeFile(d + "/TOTALS.BBS", "");
                       fs::resize_file(d + "/TOTALS.BBS", 1 << 20);
                       ASSERT_TRUE(FillDisk(d, "FILLER", left));
                     }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedSmallDisk checked_disk(kDiskBytes, c.inodes, c.block_size, c.reserved_percent);
    ScopedSmallDisk ran_disk(kDiskBytes, c.inodes, c.block_size, c.reserved_percent);
    if (checked_disk.path.empty() || ran_disk.path.empty()) GTEST_SKIP() << checked_disk.why;
    Disks inner;  // gone before the disks they are mounted on
    for (const std::string& dir : {checked_disk.path, ran_disk.path}) {
      LayOutHost(dir);
      c.fill(dir, inner);
    }
    (void)ExpectTheCheckForeseesTheRun(checked_disk.path, ran_disk.path);
  }
}

// A lock another process holds (a node's run, or a hung one) is tried without waiting: the check
// cannot know when it is let go, says so with an exit code of its own, and tells what the run
// does once it has the lock, which is what a run does once nobody holds it.
TEST(CheckForeseesTheRunTest, ALockAnotherProcessHoldsIsForeseenAsAWait) {
  ScopedTempDir temp;
  for (const char* lock : {"QUORVELN.LCK", "QUORVELN.ELK"}) {
    SCOPED_TRACE(lock);
    std::string checked = temp.path + "/" + lock + "-checked";
    std::string ran = temp.path + "/" + lock + "-ran";
    for (const std::string& dir : {checked, ran}) {
      LayOutHost(dir);
      WriteWholeFile(dir + "/" + lock, "");
      // The error log's lock is taken only on the way to an entry.
      if (std::string(lock) == "QUORVELN.ELK") fs::remove(dir + "/logs/ACTIVITY.003");
    }
    int held = open((checked + "/" + lock).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::vector<std::string> lines;
    EXPECT_EQ(ExpectTheCheckForeseesTheRun(checked, ran, {}, &lines), kCannotForeseeExitCode);
    close(held);
    // The holder is this test's process, named as the system tells.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("verdict: cannot foresee when a run here would go on: another "
                                 "process (process " +
                                     std::to_string(getpid()) + ") holds the lock on \"" + lock +
                                     "\" now",
                                 0),
              0u)
        << lines.back();
  }
}

}  // namespace

}  // namespace quorveln
