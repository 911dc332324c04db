#pragma once
// The local summary screen: a framed box on rows 7 to 16 with the host's four running totals
// under "Total" and its four period counters under the period name.

#include "common/host_statistics.h"
#include "common/short_string.h"
#include "console/console.h"

namespace quorveln {

/// Draws the box; leaves the cursor at (1, 1) and the normal attributes in force. The right-hand
/// heading is "Quick" when the period name is exactly "NONE" (case counts), else the name.
void ShowSummary(Console& console, const ShortString<15>& period_name, const HostStatistics& stats);

}  // namespace quorveln
