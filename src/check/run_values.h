#pragma once
// The values of a whole run, as each step of the run sequence passes them to the next. The run
// fills them in as it goes; --check, which runs the same sequence, then tells the sysop about
// what the run read from them.

#include <cstdint>

#include "common/short_string.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/read_config_file.h"
#include "tally/scan_resume.h"

namespace quorveln {

struct RunValues {
  Configuration config;
  ShortString<3> node;  // the node number, from WCNODEID, read once
  // Where the configuration's whole lines go, before they are cut; only the check asks.
  ConfigFileLines* config_lines = nullptr;
  HostConfigRecord host_config_record = {};
  HostStatsRecord host_stats_record = {};
  uint16_t new_user_count = 0;
  ScanResume scan_resume;
  ColorSlots color_slots = DefaultColorSlots();
  // How far the run came: each is set once its step has read what it reads.
  bool config_read = false;
  bool host_config_read = false;
  bool host_stats_read = false;
  bool tally_counted = false;
  bool colors_read = false;
};

}  // namespace quorveln
