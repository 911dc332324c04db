/*
 * Reads the host's two record files and decodes the statistics. The configuration has to be read
 * first: NodeInfoDir takes from its bytes the directory in which ReadHostStats looks for the
 * second file. Failures are handed back to the caller, naming the path.
 */
#include "input/host_records.h"

#include <cstring>

#include "common/little_endian.h"
#include "common/short_string.h"
#include "dosfile/record_file.h"

namespace quorveln {

namespace {

// Reads the first record of either host file into a zeroed buffer. The file is opened read-only
// without denying the host's nodes any access, since they keep it open and write to it.
RunFailure ReadFirstRecord(std::string_view dir, std::string_view file_name, uint8_t* buffer,
                           uint16_t record_size) {
  std::memset(buffer, 0, record_size);
  // No separator is put between the two parts, so the directory must end with its own.
  std::string path = Concat({dir, file_name});
  RecordFile file;
  AssignRecord(file, path, record_size);
  if (OpenRecordFile(file, kOpenReadDenyNone).failed()) {
    return LoggedFailure(kHostFileNotFound, path);
  }
  // The count is not looked at; bytes the read does not fill stay 0 from the clearing above.
  uint32_t whole = 0;
  if (ReadRecordsCounted(file, buffer, 1, &whole).failed()) {
    return LoggedFailure(kFileUnreadable, path);
  }
  return RunTimeErrorUnless0(CloseRecord(file).code, path);
}

}  // namespace

RunFailure ReadHostConfig(std::string_view host_config_dir, HostConfigRecord* record) {
  return ReadFirstRecord(host_config_dir, kHostConfigFileName, record->bytes,
                         kHostConfigRecordSize);
}

std::string NodeInfoDir(const HostConfigRecord& record) {
  // The first byte is the length and the text follows it: 3, then "C:\". A length of 0 gives an
  // empty directory.
  const uint8_t* field = record.bytes + kNodeInfoDirOffset;
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

RunFailure ReadHostStats(const HostConfigRecord& config, HostStatsRecord* record) {
  return ReadFirstRecord(NodeInfoDir(config), kHostStatsFileName, record->bytes,
                         kHostStatsRecordSize);
}

HostStatistics DecodeHostStats(const HostStatsRecord& record) {
  const uint8_t* b = record.bytes;
  HostStatistics stats;
  stats.total_calls = DecodeInt32Le(b + kTotalCallsOffset);
  stats.total_users = DecodeInt32Le(b + kTotalUsersOffset);
  stats.total_files = DecodeInt32Le(b + kTotalFilesOffset);
  stats.total_msgs = DecodeInt32Le(b + kTotalMsgsOffset);
  // Period counts are unsigned 16-bit, at most 65535, and so stay below the period graph's limit
  // of 99,999.
  stats.period_calls = DecodeUint16Le(b + kPeriodCallsOffset);
  stats.period_msgs = DecodeUint16Le(b + kPeriodMsgsOffset);
  stats.period_downloads = DecodeUint16Le(b + kPeriodDownloadsOffset);
  stats.period_uploads = DecodeUint16Le(b + kPeriodUploadsOffset);
  return stats;
}

}  // namespace quorveln
