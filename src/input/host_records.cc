#include "input/host_records.h"

#include <cstring>

#include "common/short_string.h"
#include "errors/report_fatal.h"
#include "platform/io_status.h"
#include "platform/record_file.h"
#include "sharedfile/set_file_mode.h"

namespace {

uint16_t DecodeUint16Le(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int32_t DecodeInt32Le(const uint8_t* p) {
  uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(value);
}

// Both host files: the first record into a zeroed buffer, opened read-only without denying
// the host's nodes any access while they keep the file open and write it.
void ReadFirstRecord(std::string_view dir, std::string_view file_name, uint8_t* buffer,
                     uint16_t record_size) {
  std::memset(buffer, 0, record_size);
  std::string path = Concat({dir, file_name});
  RecordFile file;
  AssignRecord(file, path, record_size);
  SetFileMode(kReadDenyNone);
  ResetRecord(file);
  SetFileMode(kReadWriteCompat);
  if (IoResult() != 0) ReportFatal(kShortName, Concat({dir, file_name, " not found."}));
  ReadRecordsCounted(file, buffer, 1);
  if (IoResult() != 0) ReportFatal(kShortName, Concat({"Error reading ", dir, file_name, "."}));
  CloseRecord(file);
  CheckIo(path);
}

}  // namespace

void ReadHostConfig(std::string_view host_config_dir, HostConfigRecord& record) {
  ReadFirstRecord(host_config_dir, kHostConfigFileName, record.bytes, kHostConfigRecordSize);
}

std::string NodeInfoDir(const HostConfigRecord& record) {
  const uint8_t* field = record.bytes + kNodeInfoDirOffset;
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

void ReadHostStats(const HostConfigRecord& config, HostStatsRecord& record) {
  ReadFirstRecord(NodeInfoDir(config), kHostStatsFileName, record.bytes, kHostStatsRecordSize);
}

HostStatistics DecodeHostStats(const HostStatsRecord& record) {
  const uint8_t* b = record.bytes;
  HostStatistics stats;
  stats.total_calls = DecodeInt32Le(b + kTotalCallsOffset);
  stats.total_users = DecodeInt32Le(b + kTotalUsersOffset);
  stats.total_files = DecodeInt32Le(b + kTotalFilesOffset);
  stats.total_msgs = DecodeInt32Le(b + kTotalMsgsOffset);
  stats.period_calls = DecodeUint16Le(b + kPeriodCallsOffset);
  stats.period_msgs = DecodeUint16Le(b + kPeriodMsgsOffset);
  stats.period_downloads = DecodeUint16Le(b + kPeriodDownloadsOffset);
  stats.period_uploads = DecodeUint16Le(b + kPeriodUploadsOffset);
  return stats;
}
