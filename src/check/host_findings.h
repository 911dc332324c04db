#pragma once
// The findings of --check: what the run reads but gets wrong, each written once and run on what
// the run itself read. Both checks use them: the one that runs the run (check_host.cc) and
// QVCHECK.EXE's walk of the run's steps (check_walk_dos.cc).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_host.h"
#include "common/host_statistics.h"
#include "common/run_failure.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/read_config_file.h"
#include "platform/dos_services.h"
#include "tally/new_user_tally.h"

namespace quorveln {

std::string Number(int64_t value);
/// What the installed table says `dos_path` names.
DosPathReport DescribePath(std::string_view dos_path);
/// The text with its control characters named (<LF>, <09>).
std::string WithControlsNamed(std::string_view text);
/// The value in quotes, with its control characters named.
std::string Quoted(std::string_view text);
/// "is /the/native/path, N bytes", "not found (it would be ...)" and the like.
std::string DescribeFound(const DosPathReport& report);
std::string NewUsers(uint16_t count);
/// Joins items as "a", "a and b" or "a, b and c".
std::string Listed(const std::vector<std::string>& items);
/// The verdict line for a run that ends with `failure` (none: success, or with `bulletins_wrong`
/// a success that publishes wrong bulletins), with the run's exit code.
std::string Verdict(const RunFailure& failure, bool bulletins_wrong);

struct Checker {
  HostCheck check;

  void Add(std::string line) { check.lines.push_back(std::move(line)); }
  /// Adds the line FillIn(pattern, values): one call where the finding is written, which on DOS
  /// takes less code than making the line there.
  void Add(std::string_view pattern, std::initializer_list<std::string_view> values);

  // Adds a warning that a successful run would publish wrong bulletins.
  void AddBulletinFault(std::string line) {
    Add(std::move(line));
    check.bulletins_wrong = true;
  }
  void AddBulletinFault(std::string_view pattern, std::initializer_list<std::string_view> values);

  // Adds the line "label: "PATH" is /where/it/is, N bytes" and returns the report. A missing
  // file that `run_makes` is told as what the run does with it, not as missing.
  DosPathReport AddFile(std::string_view label, std::string_view dos_path, bool run_makes = false);
};

/// The six values with their meaning, and every warning about them.
void AddConfigLines(Checker& c, const Configuration& config, const ConfigFileLines& lines);
/// A period name of NONE with spaces, which leaves the period page on.
void AddPeriodNameFinding(Checker& c, const Configuration& config);
/// Control characters in the four paths.
void AddPathControlFindings(Checker& c, const Configuration& config);
/// The node line; returns the node number as a run derives it from WCNODEID.
std::string CheckNode(Checker& c);
/// Logs of other nodes beside node 1's when WCNODEID is not set.
void AddOtherNodesFinding(Checker& c, const Configuration& config);
/// Spaces in WCNODEID, and the log the run reads instead.
void AddNodeSpaceWarning(Checker& c, std::string_view node, std::string_view log_path,
                         const DosPathReport& log);
/// A lock directory left standing, which makes the next run without SHARE wait.
void AddStandingLockWarnings(Checker& c);
/// A run now counting the last call's new user again, from the node's resume record.
void AddCountAgainNote(Checker& c, std::string_view log_path);
/// A QUORVELN.TMP left beside QUORVELN.DAT.
void AddLeftoverTempNote(Checker& c);
/// A QUORVELN.DAT shorter than its record.
void AddShortTallyWarning(Checker& c, const DosPathReport& dat);
/// The count stored in the tally as the run reads it, and whether this month (`month`) starts
/// it again.
void AddStoredTallyFindings(Checker& c, const StoredTally& stored, uint16_t month);
/// Whether the log's last call was a new user's, from the count before (`before`) and after the
/// scan, and what the count becomes.
void AddScanFindings(Checker& c, uint16_t before, uint16_t after, uint16_t month);
/// Why a file the run must write may not be: itself, or a directory that takes no new files.
/// Says nothing where the disk does not tell.
void AddWriteRefusal(Checker& c, const DosPathReport& report);
/// A colour file that exists but cannot be opened (`open_error` its DOS error).
void AddUnreadableColorFinding(Checker& c, uint16_t open_error);
/// The colours in force, and every value that is no hex digit.
void AddColorFindings(Checker& c, const DosPathReport& file, const ColorSlots& slots);
/// One of the run's own inputs and state files, by the path the run forms for it.
struct OwnFile {
  std::string_view label;
  std::string path;  // empty where the run formed none
  std::string_view destroyed;
};
/// The run's own files that a display file may be: `host_stats` and `log` are the paths of
/// NODEINFO.DAT and the activity log as the run formed them, or empty.
std::vector<OwnFile> RunOwnFiles(const Configuration& config, std::string_view host_stats,
                                 std::string_view log);
/// A display file that is one of `own`, and display file 2 that is display file 1 spelt
/// another way.
void AddDisplayPathFindings(Checker& c, const Configuration& config,
                            const std::vector<OwnFile>& own);
/// Where MAKEWILD.DAT keeps NODEINFO.DAT, and what is wrong with the record.
void AddHostConfigFindings(Checker& c, std::string_view path, const DosPathReport& file,
                           const HostConfigRecord& host_config);
/// The host's figures, and what is wrong with them.
void AddHostStatsFindings(Checker& c, std::string_view path, const DosPathReport& file,
                          const HostStatistics& stats);

}  // namespace quorveln
