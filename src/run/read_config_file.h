#pragma once
// QUORVELN.CFG in the current directory: six text lines, in this order, each cut at its
// capacity with the rest of its line skipped:
//   1 board name (50)            4 activity-log directory (67)
//   2 period name (15)           5 display file 1 path (80, stored upper-cased)
//   3 host configuration dir (67) 6 display file 2 path (80, stored upper-cased)
// Missing lines are empty values. Directories are plain prefixes, used as written.

#include <string_view>

inline constexpr std::string_view kConfigFileName = "QUORVELN.CFG";

/// Sets the six configuration values of the run state. A file that cannot be opened, or a read
/// that fails, ends the run through ReportFatal; a failing close, through the run-time error.
void ReadConfigFile();
