#pragma once
// QUORVELN.CFG in the current directory holds six text lines, in the order of kConfigFields.
// Each value is cut at its capacity and the rest of its line is skipped. A missing line is an
// empty value. Directories are plain prefixes, used as written.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_failure.h"
#include "common/short_string.h"

namespace quorveln {

inline constexpr std::string_view kConfigFileName = "QUORVELN.CFG";

struct Configuration {
  ShortString<50> bbs_name;
  ShortString<15> period_name;
  ShortString<67> host_config_dir;
  ShortString<67> activity_dir;
  ShortString<80> display_path1;  // stored upper-cased
  ShortString<80> display_path2;  // stored upper-cased
};

// The lines of the file, as indices of kConfigFields.
enum ConfigLine : uint8_t {
  kBoardNameLine,
  kPeriodNameLine,
  kHostConfigDirLine,
  kActivityDirLine,
  kDisplayPath1Line,
  kDisplayPath2Line,
  kConfigLines
};

struct ConfigField {
  uint8_t line;           // 1 to 6, as the sysop counts them
  std::string_view name;  // what the line means, as --check names it
  uint8_t capacity;       // characters kept: the capacity of the Configuration field
  bool upper_cased;       // stored upper-cased
};

inline constexpr ConfigField kConfigFields[kConfigLines] = {
    {1, "board name", decltype(Configuration::bbs_name)::capacity(), false},
    {2, "period name", decltype(Configuration::period_name)::capacity(), false},
    {3, "host configuration directory", decltype(Configuration::host_config_dir)::capacity(),
     false},
    {4, "activity-log directory", decltype(Configuration::activity_dir)::capacity(), false},
    {5, "display file 1", decltype(Configuration::display_path1)::capacity(), true},
    {6, "display file 2", decltype(Configuration::display_path2)::capacity(), true},
};
static_assert(
    [] {
      for (int i = 0; i < kConfigLines; ++i) {
        if (kConfigFields[i].line != i + 1) return false;
      }
      return true;
    }(),
    "the rows follow the file's lines");

/// Returns the value of one line as stored in `config`.
std::string_view ConfigValue(const Configuration& config, ConfigLine line);

/// The six lines as written in the file, for `quorveln --check`: each up to its carriage
/// return or Ctrl-Z, cut to its first kConfigLineKept characters.
inline constexpr int kConfigLineKept = 1024;
struct ConfigFileLines {
  std::string text[kConfigLines];
};

/// Reads the six values into `config`, and the whole lines into `lines` if it is given. If the
/// file cannot be opened, the logged failure is "Configuration file not found."; if a read
/// fails, it is "Invalid parameters specified in configuration file."; a failed close is the
/// run-time error.
RunFailure ReadConfigFile(Configuration* config, ConfigFileLines* lines = nullptr);

}  // namespace quorveln
