#pragma once
// Lays out a host's files in a directory for whole-run tests: the configuration file, the
// host's two records and a node's activity log.

#include <cstdint>
#include <string>
#include <vector>

#include "common/host_statistics.h"

namespace quorveln {

/// The month of the calendar now, 1 to 12, as the program reads it.
uint16_t CurrentMonth();
/// The statistics of the pages' worked examples: totals of 12345 calls, 42 users, 250 files
/// and 5 messages; period counters of 250 calls, 42 messages, 5 uploads and 0 downloads.
HostStatistics WorkedExampleStatistics();
/// MAKEWILD.DAT of 5379 bytes whose NODEINFO.DAT directory holds `node_info_dir`.
std::string MakeHostConfigRecord(const std::string& node_info_dir);
/// NODEINFO.DAT of 244 bytes holding the eight statistics, little-endian.
std::string MakeHostStatsRecord(const HostStatistics& stats);
/// An activity log of calls, each opened by the line-settings marker; a new user's call also
/// holds the new-user marker.
std::string MakeActivityLog(const std::vector<bool>& calls_by_new_users);
/// The tally record: count and month, little-endian.
std::string MakeTallyRecord(uint16_t count, uint16_t month);

}  // namespace quorveln
