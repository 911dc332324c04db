#pragma once
// The run state: every value one run hands from step to step, global for the whole run and
// owned by run control. The other subsystems are given the pieces they work on.

#include <cstdint>

#include "common/cell_grid.h"
#include "common/colors.h"
#include "common/short_string.h"
#include "input/host_records.h"

struct RunState {
  // From the configuration file.
  ShortString<50> bbs_name;
  ShortString<15> period_name;
  ShortString<67> host_config_dir;
  ShortString<67> activity_dir;
  ShortString<80> display_path1;  // stored upper-cased
  ShortString<80> display_path2;  // stored upper-cased

  // The host's records, kept whole; the statistics are decoded from them where needed.
  HostConfigRecord host_config_record = {};
  HostStatsRecord host_stats_record = {};

  uint16_t new_user_count = 0;
  ColorSlots color_slots;
  AxisMultipliers axis_multipliers;
  CellGrid cell_grid;
  ShortString<50> page_title;
  ShortString<15> upper_period_name;
  DisplayLines display_lines;
};

extern RunState g_run;
