#pragma once
// What the run does with its values: whether the period page is made, and which figures each
// page's graph draws in which column. Both the run and `quorveln --check` use these rules, so
// the check predicts exactly what the run will do.

#include <cstdint>

#include "common/host_statistics.h"
#include "common/run_failure.h"
#include "input/read_config_file.h"

namespace quorveln {

/// The period page is made unless the period name is NONE in any letter case; "NONE " and an
/// empty name still make it.
bool WantsPeriodPage(const Configuration& config);

struct GraphValue {
  int32_t value;
  uint8_t column;  // 1..5
};

inline constexpr int kMostGraphColumns = 5;

/// One page's graph: its type (kTotalsGraph or kPeriodGraph) and its values, in the order in
/// which the run draws and checks them.
struct PageGraph {
  uint8_t graph_type;
  uint8_t count;
  GraphValue values[kMostGraphColumns];
};

/// The totals page's graph: calls, users, files, messages.
PageGraph TotalsGraph(const HostStatistics& stats);

/// The period page's graph: calls, messages, uploads, downloads, new users.
PageGraph PeriodGraph(const HostStatistics& stats, uint16_t new_user_count);

/// Returns the logged failure for the first value out of range (ColumnRangeFailure), or success.
RunFailure CheckGraphRange(const PageGraph& graph);

}  // namespace quorveln
