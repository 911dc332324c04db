/*
 * Turns the host's statistics into one table of values and column numbers per page, and checks
 * such a table against its graph type's range.
 */
#include "pages/page_graphs.h"

#include <string_view>

#include "common/short_string.h"
#include "graph/compute_column.h"

namespace quorveln {

bool WantsPeriodPage(const Configuration& config) {
  return UpperCased(config.period_name.view()) != "NONE"sv;
}

PageGraph TotalsGraph(const HostStatistics& stats) {
  // The count must match the entries listed; the unused fifth slot is zero, and CheckGraphRange
  // stops before it.
  return {kTotalsGraph,
          4,
          {{stats.total_calls, 1},
           {stats.total_users, 2},
           {stats.total_files, 3},
           {stats.total_msgs, 4}}};
}

PageGraph PeriodGraph(const HostStatistics& stats, uint16_t new_user_count) {
  // The record stores downloads before uploads, but the page shows uploads first.
  return {kPeriodGraph,
          5,
          {{stats.period_calls, 1},
           {stats.period_msgs, 2},
           {stats.period_uploads, 3},
           {stats.period_downloads, 4},
           {new_user_count, 5}}};
}

RunFailure CheckGraphRange(const PageGraph& graph) {
  for (int i = 0; i < graph.count; ++i) {
    std::string_view failure = ColumnRangeFailure(graph.graph_type, graph.values[i].value);
    // Empty text means the value fits. If calls and files are both out of range, only calls is
    // logged.
    if (!failure.empty()) return LoggedFailure(failure);
  }
  return Succeeded();
}

}  // namespace quorveln
