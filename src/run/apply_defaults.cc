/*
 * Overwrites fields of the shared g_run with empty or default values, so nothing earlier survives
 * in those fields.
 */
#include "run/apply_defaults.h"

#include "run/run_state.h"

void ApplyDefaults() {
  Assign(g_run.bbs_name, "");
  Assign(g_run.period_name, "");
  Assign(g_run.display_path1, "");
  Assign(g_run.display_path2, "");
  g_run.axis_multipliers = AxisMultipliers{};
  g_run.new_user_count = 0;
  g_run.cell_grid = CellGrid{};
  g_run.color_slots = DefaultColorSlots();
  g_run.host_stats_record = HostStatsRecord{};
}
