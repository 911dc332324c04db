/*
 * Builds, in memory, the bytes of the files a whole-run test needs: fixed-size binary records and
 * a text log. Each record starts as a zero-filled string of its full size, and fields are then
 * written over it at fixed offsets, so bytes not set stay zero.
 */
#include "testing/host_builder.h"

#include "platform/clock.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// Overwrites bytes in place and never grows the string, so offset + width must lie within it. With
// width 4, 12345 (0x3039) becomes 39 30 00 00.
void PutLittleEndian(std::string& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

}  // namespace

uint16_t CurrentMonth() { return GetDate().month; }

HostStatistics WorkedExampleStatistics() {
  HostStatistics stats;
  stats.total_calls = 12345;
  stats.total_users = 42;
  stats.total_files = 250;
  stats.total_msgs = 5;
  stats.period_calls = 250;
  stats.period_msgs = 42;
  stats.period_uploads = 5;
  stats.period_downloads = 0;
  return stats;
}

std::string MakeHostConfigRecord(const std::string& node_info_dir) {
  std::string record(5379, '\0');
  // One length byte comes before the text, so the directory must be at most 255 characters.
  // Replacing as many bytes as are inserted keeps the record at 5379.
  record[231] = static_cast<char>(node_info_dir.size());
  record.replace(232, node_info_dir.size(), node_info_dir);
  return record;
}

std::string MakeHostStatsRecord(const HostStatistics& stats) {
  std::string record(244, '\0');
  PutLittleEndian(record, 39, static_cast<uint32_t>(stats.total_calls), 4);
  PutLittleEndian(record, 43, static_cast<uint32_t>(stats.total_users), 4);
  PutLittleEndian(record, 47, static_cast<uint32_t>(stats.total_files), 4);
  PutLittleEndian(record, 51, static_cast<uint32_t>(stats.total_msgs), 4);
  PutLittleEndian(record, 55, stats.period_calls, 2);
  PutLittleEndian(record, 57, stats.period_msgs, 2);
  // Downloads come before uploads here, at 59 and 61.
  PutLittleEndian(record, 59, stats.period_downloads, 2);
  PutLittleEndian(record, 61, stats.period_uploads, 2);
  return record;
}

std::string MakeActivityLog(const std::vector<bool>& calls_by_new_users) {
  std::string log;
  // Calls are an hour apart from 8:00, and the hour wraps: the 17th call is at 24 % 24, written
  // 0:00.
  int hour = 8;
  for (bool new_user : calls_by_new_users) {
    std::string time = std::to_string(hour % 24) + ":00";
    log += CrLfLines({"------------------ Call at " + time + " ------------------",
                      "      * 8 Databits, No parity, 1 Stop bit, 28800 baud"});
    if (new_user) log += CrLfLines({"      * New user account created"});
    log += CrLfLines({"      * Read 3 messages", "      * Logged off normally"});
    ++hour;
  }
  return log;
}

std::string MakeTallyRecord(uint16_t count, uint16_t month) {
  std::string record(4, '\0');
  PutLittleEndian(record, 0, count, 2);
  PutLittleEndian(record, 2, month, 2);
  return record;
}

}  // namespace quorveln
