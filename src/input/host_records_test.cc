/*
 * Writes byte images of the two host files into a temporary directory, reads them back through
 * ReadHostConfig and ReadHostStats, and compares the decoded figures or the failure with what was
 * put in. The order is fixed by the data: the configuration record names the directory of the
 * statistics, so it is read first and then handed on. Failures are made by copying the native DOS
 * table, replacing one entry and installing the copy for the rest of the scope.
 */
#include "input/host_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_services.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// The filler is not zero, so a reader that looks outside the field gets 0x55 bytes. The cut to
// `size` comes last, which lets the length byte promise more than the file holds: "stats/" puts 6
// at offset 231 and its characters at 232 to 237, and a size of 235 keeps only "sta".
std::string ConfigBytes(std::string_view node_info_dir, size_t size = kHostConfigRecordSize) {
  std::string bytes(kHostConfigRecordSize, '\x55');
  bytes[kNodeInfoDirOffset] = static_cast<char>(node_info_dir.size());
  bytes.replace(kNodeInfoDirOffset + 1, node_info_dir.size(), node_info_dir);
  bytes.resize(size);
  return bytes;
}

// Low byte first: 258 in two bytes is stored as 02 01.
void PutLe(std::string& bytes, size_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// The totals are signed, and the cast keeps their two's-complement bits, so -2 is stored as FE FF
// FF FF. Bytes outside the eight fields are 0x77, which would show up in a figure decoded from a
// wrong offset.
std::string StatsBytes(const HostStatistics& s) {
  std::string bytes(kHostStatsRecordSize, '\x77');
  PutLe(bytes, kTotalCallsOffset, static_cast<uint32_t>(s.total_calls), 4);
  PutLe(bytes, kTotalUsersOffset, static_cast<uint32_t>(s.total_users), 4);
  PutLe(bytes, kTotalFilesOffset, static_cast<uint32_t>(s.total_files), 4);
  PutLe(bytes, kTotalMsgsOffset, static_cast<uint32_t>(s.total_msgs), 4);
  PutLe(bytes, kPeriodCallsOffset, s.period_calls, 2);
  PutLe(bytes, kPeriodMsgsOffset, s.period_msgs, 2);
  PutLe(bytes, kPeriodDownloadsOffset, s.period_downloads, 2);
  PutLe(bytes, kPeriodUploadsOffset, s.period_uploads, 2);
  return bytes;
}

// Compares field by field with EXPECT_EQ, so one wrong field does not hide the others.
void ExpectSameStats(const HostStatistics& a, const HostStatistics& b) {
  EXPECT_EQ(a.total_calls, b.total_calls);
  EXPECT_EQ(a.total_users, b.total_users);
  EXPECT_EQ(a.total_files, b.total_files);
  EXPECT_EQ(a.total_msgs, b.total_msgs);
  EXPECT_EQ(a.period_calls, b.period_calls);
  EXPECT_EQ(a.period_msgs, b.period_msgs);
  EXPECT_EQ(a.period_downloads, b.period_downloads);
  EXPECT_EQ(a.period_uploads, b.period_uploads);
}

// The open modes the host files were opened with, recorded through the DOS table.
std::vector<uint8_t> g_open_modes;

// Passes the call on to the native table and not to the installed one, whose open entry is this
// very function.
DosStatus RecordingOpen(const char* name, uint8_t mode, DosHandle* handle) {
  g_open_modes.push_back(mode);
  return NativeDosCalls().open(name, mode, handle);
}

// Reports no bytes as well as the error, and leaves the buffer untouched.
DosStatus FailingRead(DosHandle, void*, uint16_t, uint16_t* done) {
  *done = 0;
  return {kDosReadFault};
}

DosStatus FailingClose(DosHandle handle) {
  // The handle is really closed, so that only the returned status is a failure.
  (void)NativeDosCalls().close(handle);
  return {kDosInvalidHandle};
}

// The tests use relative file names, so they count on this directory being the current one while
// they run.
class HostRecordsTest : public ::testing::Test {
 protected:
  ScopedTempDir dir;
};

TEST_F(HostRecordsTest, ReadsBothRecordsShared) {
  // The values probe the ends of the types: negative totals down to INT_MIN, 70000, which needs
  // more than 16 bits, 65535 as the largest period figure, and 258, whose two bytes differ.
  const HostStatistics stats{123456, -2, INT_MIN, 70000, 65535, 0, 258, 1};
  std::filesystem::create_directories("host");
  std::filesystem::create_directories("stats");
  // "wrong/" is never created, so taking the directory from the second record would make
  // ReadHostStats fail.
  WriteWholeFile("host/MAKEWILD.DAT", ConfigBytes("stats/") + ConfigBytes("wrong/"));
  // A second record follows; only the first counts.
  WriteWholeFile("stats/NODEINFO.DAT", StatsBytes(stats) + StatsBytes(HostStatistics{}));
  DosCalls calls = NativeDosCalls();
  calls.open = RecordingOpen;
  ScopedDosCalls installed(calls);
  // The vector is global and outlives a test, so it is emptied before the two reads whose modes
  // are checked.
  g_open_modes.clear();

  HostConfigRecord config;
  EXPECT_FALSE(ReadHostConfig("host/", &config).failed());
  EXPECT_EQ(NodeInfoDir(config), "stats/");
  HostStatsRecord record;
  EXPECT_FALSE(ReadHostStats(config, &record).failed());
  ExpectSameStats(DecodeHostStats(record), stats);

  // Read-only, deny none.
  EXPECT_EQ(g_open_modes, (std::vector<uint8_t>{0x40, 0x40}));
}

TEST_F(HostRecordsTest, DecodesLittleEndianFieldsAtTheirOffsets) {
  HostStatsRecord record;
  // Each byte holds its own offset, so a decoded field spells out where it was read: offsets 39 to
  // 42 are 0x27 to 0x2A, which makes 0x2A292827 with the low byte first.
  for (int i = 0; i < kHostStatsRecordSize; ++i) record.bytes[i] = static_cast<uint8_t>(i);
  HostStatistics s = DecodeHostStats(record);
  EXPECT_EQ(s.total_calls, 0x2A292827);  // bytes 39..42
  EXPECT_EQ(s.total_users, 0x2E2D2C2B);
  EXPECT_EQ(s.total_files, 0x3231302F);
  EXPECT_EQ(s.total_msgs, 0x36353433);
  EXPECT_EQ(s.period_calls, 0x3837);
  EXPECT_EQ(s.period_msgs, 0x3A39);
  EXPECT_EQ(s.period_downloads, 0x3C3B);
  EXPECT_EQ(s.period_uploads, 0x3E3D);

  // All bits set tells signed from unsigned: an int32 total becomes -1, a uint16 period figure
  // 65535.
  for (uint8_t& b : record.bytes) b = 0xFF;
  s = DecodeHostStats(record);
  EXPECT_EQ(s.total_calls, -1);
  EXPECT_EQ(s.total_msgs, -1);
  EXPECT_EQ(s.period_uploads, 65535);
}

TEST_F(HostRecordsTest, ShortFilesAreNoFailureAndLeaveZeros) {
  HostConfigRecord config;
  // 0 bytes hold nothing, 231 end just before the length byte, and 235 hold the length byte and
  // part of the text.
  for (size_t size : {size_t{0}, size_t{231}, size_t{235}}) {
    SCOPED_TRACE(size);
    // The field is cut at 235 bytes: its length byte says 6, but only three characters are
    // there.
    WriteWholeFile("MAKEWILD.DAT", ConfigBytes("stats/", size));
    // Filled with something other than zero, so that the zeros found below must come from the
    // read.
    std::memset(config.bytes, 0xEE, sizeof config.bytes);
    EXPECT_FALSE(ReadHostConfig("", &config).failed());
    // The length byte is believed even when the text is cut, so the missing three characters come
    // back as zeros. The count of 6 is needed because the literal would otherwise end at its first
    // zero.
    EXPECT_EQ(NodeInfoDir(config), size == 235 ? std::string("sta\0\0\0", 6) : "");
    EXPECT_EQ(config.bytes[kHostConfigRecordSize - 1], 0);
  }

  // With an empty MAKEWILD.DAT, NODEINFO.DAT is looked for in the current directory.
  WriteWholeFile("MAKEWILD.DAT", "");
  // Read again because `config` still holds the cut directory of the last turn.
  EXPECT_FALSE(ReadHostConfig("", &config).failed());

  // Cut inside TotalFiles: the fields before it are whole, and two of its bytes are there.
  const HostStatistics stats{-5, 0x01020304, 0x0A0B0C0D, 9, 9, 9, 9, 9};
  HostStatsRecord record;
  // The file ends after 49 bytes. 0x0A0B0C0D is stored as 0D 0C 0B 0A, so only 0D 0C are there and
  // the total decodes as 0x0C0D.
  WriteWholeFile("NODEINFO.DAT", StatsBytes(stats).substr(0, kTotalFilesOffset + 2));
  std::memset(record.bytes, 0xEE, sizeof record.bytes);
  EXPECT_FALSE(ReadHostStats(config, &record).failed());
  ExpectSameStats(DecodeHostStats(record), HostStatistics{-5, 0x01020304, 0x0C0D, 0, 0, 0, 0, 0});

  // `record` still holds the earlier figures, so an empty file must clear them.
  WriteWholeFile("NODEINFO.DAT", "");
  EXPECT_FALSE(ReadHostStats(config, &record).failed());
  ExpectSameStats(DecodeHostStats(record), HostStatistics{});
}

struct FailureCase {
  const char* name;
  std::string config_dir;     // given to ReadHostConfig
  std::string node_info_dir;  // in MAKEWILD.DAT, which lies in "host/"
  bool write_node_info;       // whether NODEINFO.DAT is there in the node-info directory
  // Null keeps the native read. Otherwise it stands for the whole case, so the configuration is
  // the first read to fail.
  DosStatus (*read)(DosHandle, void*, uint16_t, uint16_t*);
  std::string message;
};

TEST_F(HostRecordsTest, FailuresAreLoggedWithTheDirectoryAsStored) {
  // The first case shows that no separator is added: "host" gives "hostMAKEWILD.DAT", which does
  // not exist although host/MAKEWILD.DAT does.
  const FailureCase cases[] = {
      {"no closing backslash", "host", "", true, nullptr, "hostMAKEWILD.DAT not found."},
      {"missing drive", "Q:\\HOST\\", "", true, nullptr, "Q:\\HOST\\MAKEWILD.DAT not found."},
      {"config unreadable", "host/", "", true, FailingRead, "Error reading host/MAKEWILD.DAT."},
      {"stats missing, empty dir", "host/", "", false, nullptr, "NODEINFO.DAT not found."},
      {"stats missing", "host/", "C:\\WC\\", false, nullptr, "C:\\WC\\NODEINFO.DAT not found."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that a NODEINFO.DAT written for an earlier one cannot be
    // found by a case that expects it missing.
    ScopedTempDir case_dir;
    std::filesystem::create_directories("host");
    WriteWholeFile("host/MAKEWILD.DAT", ConfigBytes(c.node_info_dir));
    // Written without a prefix, which fits because the cases that ask for it have an empty
    // node-info directory.
    if (c.write_node_info) WriteWholeFile("NODEINFO.DAT", StatsBytes(HostStatistics{}));
    DosCalls calls = NativeDosCalls();
    if (c.read != nullptr) calls.read = c.read;
    ScopedDosCalls installed(calls);
    HostConfigRecord config;
    HostStatsRecord record;
    RunFailure failure = ReadHostConfig(c.config_dir, &config);
    // The statistics are tried only after a good configuration read, since `config` supplies their
    // directory. An earlier failure is kept for the checks.
    if (!failure.failed()) failure = ReadHostStats(config, &record);
    EXPECT_EQ(failure.kind, FailureKind::kLogged);
    EXPECT_EQ(failure.message(), c.message);
  }
}

TEST_F(HostRecordsTest, UnreadableStatsAreLoggedWithAnEmptyDirectory) {
  WriteWholeFile("MAKEWILD.DAT", ConfigBytes(""));
  WriteWholeFile("NODEINFO.DAT", StatsBytes(HostStatistics{}));
  HostConfigRecord config;
  EXPECT_FALSE(ReadHostConfig("", &config).failed());
  // The failing read goes in only after the configuration has been read, because it would fail
  // that read too.
  DosCalls calls = NativeDosCalls();
  calls.read = FailingRead;
  ScopedDosCalls installed(calls);
  HostStatsRecord record;
  RunFailure failure = ReadHostStats(config, &record);
  EXPECT_EQ(failure.kind, FailureKind::kLogged);
  EXPECT_EQ(failure.message(), "Error reading NODEINFO.DAT.");
}

TEST_F(HostRecordsTest, FailedCloseIsTheRunTimeError) {
  WriteWholeFile("MAKEWILD.DAT", ConfigBytes(""));
  DosCalls calls = NativeDosCalls();
  calls.close = FailingClose;
  ScopedDosCalls installed(calls);
  HostConfigRecord config;
  // Opening and reading use the native calls, so the close is the one step made to fail here. Its
  // status and the file name are reported even though the record was read.
  RunFailure failure = ReadHostConfig("", &config);
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  EXPECT_EQ(failure.status, kDosInvalidHandle);
  EXPECT_EQ(failure.file(), "MAKEWILD.DAT");
}

}  // namespace

}  // namespace quorveln
