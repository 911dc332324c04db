#include "run/run_sequence.h"

#include "common/decimal_text.h"
#include "console/show_banner.h"
#include "console/show_summary.h"
#include "graph/compute_column.h"
#include "input/color_file.h"
#include "input/host_records.h"
#include "input/new_user_tally.h"
#include "pages/display_lock.h"
#include "pages/period_page.h"
#include "pages/totals_page.h"
#include "pages/write_display_file.h"
#include "platform/console.h"
#include "platform/program_end.h"
#include "run/apply_defaults.h"
#include "run/read_config_file.h"
#include "run/run_state.h"

namespace {

constexpr std::string_view kProductTitle = "Quorvelian v1.20";
constexpr std::string_view kCreditYear = "2026";
constexpr uint8_t kBannerBackground = 1;  // blue
constexpr uint8_t kBannerFrame = 8;       // dark grey
constexpr uint8_t kBannerText = 14;       // yellow

void ComputeGraphColumn(uint8_t graph_type, int32_t value, uint8_t column) {
  ComputeColumn(g_run.cell_grid, g_run.color_slots, g_run.axis_multipliers, graph_type, value,
                column);
}

void MakeTotalsBulletin(const HostStatistics& stats) {
  ComputeGraphColumn(kTotalsGraph, stats.total_calls, 1);
  ComputeGraphColumn(kTotalsGraph, stats.total_users, 2);
  ComputeGraphColumn(kTotalsGraph, stats.total_files, 3);
  ComputeGraphColumn(kTotalsGraph, stats.total_msgs, 4);
  Assign(g_run.page_title, "System Statistics");
  ComposeTotalsPage(g_run.display_lines, g_run.cell_grid, g_run.color_slots, g_run.bbs_name,
                    g_run.page_title);
  WriteDisplayFile1(g_run.display_path1, g_run.display_lines);
}

// The period page is made unless the period name reads NONE in any mix of capitals and small
// letters; "NONE " or an empty name keep it.
bool WantsPeriodPage() {
  Assign(g_run.upper_period_name, UpperCased(g_run.period_name.view()));
  return g_run.upper_period_name.view() != "NONE";
}

void MakePeriodBulletin(const HostStatistics& stats) {
  // The record holds downloads before uploads; the page shows uploads first.
  ComputeGraphColumn(kPeriodGraph, stats.period_calls, 1);
  ComputeGraphColumn(kPeriodGraph, stats.period_msgs, 2);
  ComputeGraphColumn(kPeriodGraph, stats.period_uploads, 3);
  ComputeGraphColumn(kPeriodGraph, stats.period_downloads, 4);
  ComputeGraphColumn(kPeriodGraph, g_run.new_user_count, 5);
  Assign(g_run.page_title, Concat({g_run.period_name.view(), " statistics"}));
  ComposePeriodPage(g_run.display_lines, g_run.cell_grid, g_run.color_slots, g_run.bbs_name,
                    g_run.page_title);
  WriteDisplayFile2(g_run.display_path1, g_run.display_path2, g_run.display_lines);
}

}  // namespace

void RunQuorveln() {
  ConsoleStart();
  ConsoleClear();
  ApplyDefaults();
  ShowBanner(kBannerBackground, kBannerFrame, kBannerText, kProductTitle, kCreditYear);
  ReadConfigFile();
  ReadHostConfig(g_run.host_config_dir.view(), g_run.host_config_record);
  ReadHostStats(g_run.host_config_record, g_run.host_stats_record);
  HostStatistics stats = DecodeHostStats(g_run.host_stats_record);
  ShowSummary(g_run.period_name, stats);
  UpdateNewUserTally(g_run.new_user_count, g_run.activity_dir.view());
  ReadColorFile(g_run.color_slots);
  DosHandle display_lock = LockDisplayFiles();
  MakeTotalsBulletin(stats);
  if (WantsPeriodPage()) MakePeriodBulletin(stats);
  UnlockDisplayFiles(display_lock);
  ApplyDefaults();
  ConsoleRestore();
  ConsoleClear();
  EndProgram(0);
}
