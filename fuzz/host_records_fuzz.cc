// The host's two records on any bytes. The input is split in two: its first two bytes
// (little-endian) give how many of the rest are MAKEWILD.DAT, the remainder is NODEINFO.DAT.
// Both readers give no failure while the files can be read; each buffer holds the file's
// first bytes and zeros after them, whatever it held before; NodeInfoDir is the length byte's
// count of bytes at offset 232; the eight statistics decode little-endian from their offsets.

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "input/host_records.h"
#include "platform/dos_error.h"
#include "testing/fake_dos.h"

namespace quorveln {

namespace {

constexpr const char* kHostConfigDir = "HOST\\";

// The first `size` bytes of `file`, zero past its end.
std::string Padded(const std::string& file, size_t size) {
  std::string bytes = file.substr(0, size);
  bytes.resize(size, '\0');
  return bytes;
}

uint32_t LittleEndian(const std::string& bytes, size_t offset, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  }
  return value;
}

int TestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t split = (data[0] | (data[1] << 8)) % (rest.size() + 1);
  std::string config_file = rest.substr(0, split);
  std::string stats_file = rest.substr(split);

  std::string config_bytes = Padded(config_file, kHostConfigRecordSize);
  std::string node_info_dir =
      config_bytes.substr(kNodeInfoDirOffset + 1, static_cast<uint8_t>(config_bytes[231]));
  // The path is a text of at most 255 characters, and the DOS name ends at its first NUL.
  std::string stats_path = (node_info_dir + std::string(kHostStatsFileName)).substr(0, 255);
  std::string stats_name = stats_path.c_str();

  std::string config_name = std::string(kHostConfigDir) + std::string(kHostConfigFileName);
  // A NodeInfoDir that names MAKEWILD.DAT itself reads it a second time.
  if (stats_name == config_name) stats_file = config_file;

  FakeDos dos;
  dos.files[config_name] = config_file;
  if (!stats_name.empty()) dos.files[stats_name] = stats_file;
  HostConfigRecord config;
  HostStatsRecord stats;
  std::memset(config.bytes, 0xA5, sizeof config.bytes);
  std::memset(stats.bytes, 0xA5, sizeof stats.bytes);
  {
    ScopedFakeDos installed(dos);
    FuzzCheck(!ReadHostConfig(kHostConfigDir, &config).failed(), "MAKEWILD.DAT is read");
    FuzzCheck(std::string(reinterpret_cast<const char*>(config.bytes), sizeof config.bytes) ==
                  config_bytes,
              "MAKEWILD.DAT's buffer");
    FuzzCheck(NodeInfoDir(config) == node_info_dir, "NodeInfoDir");
    if (!stats_name.empty()) {
      FuzzCheck(!ReadHostStats(config, &stats).failed(), "NODEINFO.DAT is read");
      FuzzCheck(std::string(reinterpret_cast<const char*>(stats.bytes), sizeof stats.bytes) ==
                    Padded(stats_file, kHostStatsRecordSize),
                "NODEINFO.DAT's buffer");
    }
  }
  FuzzCheck(dos.open_files.empty(), "the files are closed");

  // Decoding alone, on any record.
  std::string record = Padded(stats_file, kHostStatsRecordSize);
  std::memcpy(stats.bytes, record.data(), sizeof stats.bytes);
  HostStatistics decoded = DecodeHostStats(stats);
  FuzzCheck(decoded.total_calls == static_cast<int32_t>(LittleEndian(record, 39, 4)), "calls");
  FuzzCheck(decoded.total_users == static_cast<int32_t>(LittleEndian(record, 43, 4)), "users");
  FuzzCheck(decoded.total_files == static_cast<int32_t>(LittleEndian(record, 47, 4)), "files");
  FuzzCheck(decoded.total_msgs == static_cast<int32_t>(LittleEndian(record, 51, 4)), "msgs");
  FuzzCheck(decoded.period_calls == LittleEndian(record, 55, 2), "period calls");
  FuzzCheck(decoded.period_msgs == LittleEndian(record, 57, 2), "period messages");
  FuzzCheck(decoded.period_downloads == LittleEndian(record, 59, 2), "downloads");
  FuzzCheck(decoded.period_uploads == LittleEndian(record, 61, 2), "uploads");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
