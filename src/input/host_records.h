#pragma once
// The host's own records. Only the first record of each file is read, and the files are never
// written:
//
// MAKEWILD.DAT, the host's main configuration, records of kHostConfigRecordSize bytes:
//   offset 231  length byte, then that many CP437 bytes: the directory of
//               NODEINFO.DAT as a plain prefix (empty: the current directory)
//
// NODEINFO.DAT, the host's statistics, records of kHostStatsRecordSize bytes, little-endian:
//   offset 39  int32   calls in all
//   offset 43  int32   users in all
//   offset 47  int32   files in all
//   offset 51  int32   messages in all
//   offset 55  uint16  calls in the period
//   offset 57  uint16  messages in the period
//   offset 59  uint16  downloads in the period
//   offset 61  uint16  uploads in the period
//
// All other bytes are ignored. A file shorter than one record is not a failure: its bytes fill
// the start of the buffer and the rest stay zero.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/host_statistics.h"
#include "common/run_failure.h"

namespace quorveln {

inline constexpr uint16_t kHostConfigRecordSize = 5379;
inline constexpr uint16_t kHostStatsRecordSize = 244;

inline constexpr uint16_t kNodeInfoDirOffset = 231;

inline constexpr uint16_t kTotalCallsOffset = 39;
inline constexpr uint16_t kTotalUsersOffset = 43;
inline constexpr uint16_t kTotalFilesOffset = 47;
inline constexpr uint16_t kTotalMsgsOffset = 51;
inline constexpr uint16_t kPeriodCallsOffset = 55;
inline constexpr uint16_t kPeriodMsgsOffset = 57;
inline constexpr uint16_t kPeriodDownloadsOffset = 59;
inline constexpr uint16_t kPeriodUploadsOffset = 61;

inline constexpr std::string_view kHostConfigFileName = "MAKEWILD.DAT";
inline constexpr std::string_view kHostStatsFileName = "NODEINFO.DAT";

struct HostConfigRecord {
  uint8_t bytes[kHostConfigRecordSize];
};
struct HostStatsRecord {
  uint8_t bytes[kHostStatsRecordSize];
};

/// Reads the first record of `host_config_dir` + "MAKEWILD.DAT", opened read-only and letting
/// others read and write it. If the open fails, the logged failure is the directory as given
/// followed by "MAKEWILD.DAT not found."; if the read fails, it is "Error reading ", the
/// directory and "MAKEWILD.DAT."; a failed close is the run-time error.
RunFailure ReadHostConfig(std::string_view host_config_dir, HostConfigRecord* record);

/// Returns the directory of NODEINFO.DAT exactly as stored.
std::string NodeInfoDir(const HostConfigRecord& record);

/// Like ReadHostConfig, for NodeInfoDir(config) + "NODEINFO.DAT", with that directory in the
/// messages.
RunFailure ReadHostStats(const HostConfigRecord& config, HostStatsRecord* record);

HostStatistics DecodeHostStats(const HostStatsRecord& record);

}  // namespace quorveln
