#pragma once
// QUORVELN.CFG in the current directory: six text lines, in this order, each cut at its
// capacity with the rest of its line skipped:
//   1 board name (50)             4 activity-log directory (67)
//   2 period name (15)            5 display file 1 path (80, stored upper-cased)
//   3 host configuration dir (67) 6 display file 2 path (80, stored upper-cased)
// Missing lines are empty values. Directories are plain prefixes, used as written.

#include <string>
#include <string_view>

#include "common/short_string.h"
#include "errors/run_failure.h"

inline constexpr std::string_view kConfigFileName = "QUORVELN.CFG";

struct Configuration {
  ShortString<50> bbs_name;
  ShortString<15> period_name;
  ShortString<67> host_config_dir;
  ShortString<67> activity_dir;
  ShortString<80> display_path1;  // stored upper-cased
  ShortString<80> display_path2;  // stored upper-cased
};

/// The six lines as the file holds them, for `quorveln --check`: each up to its carriage
/// return or Ctrl-Z, kept to its first kConfigLineKept characters.
inline constexpr int kConfigLineKept = 1024;
struct ConfigFileLines {
  std::string text[6];
};

/// Reads the six values into `config`, and the whole lines into `lines` when it is given. A file
/// that cannot be opened is the logged failure "Configuration file not found."; a read that fails,
/// "Invalid parameters specified in configuration file."; a failing close, the run-time error.
RunFailure ReadConfigFile(Configuration* config, ConfigFileLines* lines = nullptr);
