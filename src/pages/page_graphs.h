#pragma once
// What the run does with its values, defined once for the run and for `quorveln --check`, which
// foresees the run by the same rules: whether the period page is made, and which figures each
// page's graph draws in which column.

#include <cstdint>

#include "common/host_statistics.h"
#include "common/run_failure.h"
#include "input/read_config_file.h"

namespace quorveln {

/// The period page is made unless the period name reads NONE in any mix of capitals and small
/// letters; "NONE " or an empty name keep it.
bool WantsPeriodPage(const Configuration& config);

struct GraphValue {
  int32_t value;
  uint8_t column;  // 1..5
};

inline constexpr int kMostGraphColumns = 5;

/// One page's graph: its type (kTotalsGraph or kPeriodGraph) and its values, in the order the
/// run draws and checks them.
struct PageGraph {
  uint8_t graph_type;
  uint8_t count;
  GraphValue values[kMostGraphColumns];
};

/// The totals page's graph: calls, users, files, messages.
PageGraph TotalsGraph(const HostStatistics& stats);

/// The period page's graph: calls, messages, uploads, downloads, new users.
PageGraph PeriodGraph(const HostStatistics& stats, uint16_t new_user_count);

/// The logged failure of the first value out of range (ColumnRangeFailure), or success.
RunFailure CheckGraphRange(const PageGraph& graph);

}  // namespace quorveln
