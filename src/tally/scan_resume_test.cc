#include "tally/scan_resume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "common/little_endian.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "tally/new_user_tally.h"
#include "testing/fake_dos.h"
#include "testing/reference_log_scan.h"
#include "testing/test_environment.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

const std::string kLogName = "ACTIVITY.002";
const std::string kResumeName(kScanResumeFileName);
const std::string kSettings = "      * 8 Databits, no parity, 1 stop bit";
const std::string kNewUser = "      * New user application completed";

std::string Call(bool new_user, int number) {
  std::string call = kSettings + "\r\nSun 12/20/26 Call " + std::to_string(number) + "\r\n";
  if (new_user) call += kNewUser + "\r\n";
  return call + "      * Logged off\r\n";
}

// Returns enough calls for a log longer than the fingerprinted span, the last a new user's.
std::string LongLog() {
  std::string log;
  for (int n = 0; log.size() < 6000; ++n) log += Call(n % 7 == 3, n);
  return log + Call(true, 9999);
}

// Returns the record that a run of `node` on `log` leaves.
std::string RecordAfterScanning(FakeDos& dos, const std::string& log,
                                const std::string& node = "002") {
  dos.files[kLogName] = log;
  DosHandle handle = kNoHandle;
  EXPECT_EQ(Dos().open(kLogName.c_str(), kOpenReadDenyNone, &handle).code, 0);
  ScanResume resume;
  resume.node = MakeShortString<3>(node);
  resume.path = kLogName;
  EXPECT_EQ(ContinueLogScan(handle, 512, &resume.state).code, 0);
  resume.known = FingerprintLog(handle, resume.state.scanned, &resume.fingerprint);
  EXPECT_EQ(Dos().close(handle).code, 0);
  std::string record(kScanResumeRecordSize, '\0');
  EncodeScanResume(resume, reinterpret_cast<uint8_t*>(record.data()));
  return record;
}

// Returns where a run of `node` on the log, as `dos` holds it, would continue from.
using ResumeReader = LogScanState (*)(std::string_view, std::string_view, DosHandle);

LogScanState Lookup(const std::string& node, const std::string& path,
                    ResumeReader read = FindScanResume) {
  DosHandle handle = kNoHandle;
  EXPECT_EQ(Dos().open(kLogName.c_str(), kOpenReadDenyNone, &handle).code, 0);
  LogScanState state = read(node, path, handle);
  EXPECT_EQ(Dos().close(handle).code, 0);
  return state;
}

TEST(ScanResumeRecordTest, CarriesTheStopAndRefusesAnyChangedByte) {
  ScanResume resume;
  resume.known = true;
  resume.node = MakeShortString<3>("00A");
  resume.path = std::string(79, 'p');
  resume.state.scanned = 0xFEDCBA98;
  resume.state.new_user = true;
  resume.state.context_size = kLogScanContextSize;
  for (uint8_t i = 0; i < kLogScanContextSize; ++i) resume.state.context[i] = 200 + i;
  resume.fingerprint = 0x01234567;
  uint8_t record[kScanResumeRecordSize];
  EncodeScanResume(resume, record);

  ScanResume back;
  ASSERT_TRUE(DecodeScanResume(record, &back));
  EXPECT_EQ(back.node.view(), "00A");
  EXPECT_EQ(back.path, resume.path);
  EXPECT_EQ(back.state.scanned, resume.state.scanned);
  EXPECT_TRUE(back.state.new_user);
  EXPECT_FALSE(back.state.ended);
  EXPECT_EQ(std::string(back.state.context, back.state.context + back.state.context_size),
            std::string(resume.state.context, resume.state.context + kLogScanContextSize));
  EXPECT_EQ(back.fingerprint, resume.fingerprint);

  for (size_t at = 0; at < kScanResumeRecordSize; ++at) {
    uint8_t changed[kScanResumeRecordSize];
    std::copy(record, record + kScanResumeRecordSize, changed);
    changed[at] ^= 0x10;
    EXPECT_FALSE(DecodeScanResume(changed, &back)) << "byte " << at;
  }
}

class ScanResumeFakeTest : public ::testing::Test {
 protected:
  FakeDos dos;
  ScopedFakeDos installed{dos};
};

TEST_F(ScanResumeFakeTest, GoesOnOnlyFromAStopThatStillHolds) {
  const std::string log = LongLog();
  struct Case {
    const char* name;
    std::string node = "002";
    std::string path = kLogName;
    std::optional<std::string> log_now = std::nullopt;  // the log as the next run finds it
    std::optional<std::string> file = std::nullopt;     // QUORVELN.SCN as the next run finds it
    int failing_own = 0;  // the open of a file of our own (counted from 1) that fails
    int failing_seek = 0;
    int failing_read = 0;
    bool believed = false;
  };
  std::string record = RecordAfterScanning(dos, log);
  std::string other_node = RecordAfterScanning(dos, log, "007");
  std::string edited_late = log;
  edited_late[log.size() - 100] ^= 1;
  std::string edited_early = log;
  edited_early[10] ^= 1;
  const Case cases[] = {
      {.name = "the stop holds", .believed = true},
      {.name = "the log grew", .log_now = log + Call(false, 1), .believed = true},
      {.name = "after another node's record",
       .file = RecordAfterScanning(dos, "other log", "001") + record,
       .believed = true},
      // A change the fingerprint cannot detect.
      {.name = "edited before the last 4096 bytes", .log_now = edited_early, .believed = true},
      {.name = "edited in the last 4096 bytes", .log_now = edited_late},
      {.name = "cut short", .log_now = log.substr(0, log.size() - 1)},
      {.name = "replaced by a longer log", .log_now = "x" + log},
      {.name = "another node", .node = "003"},
      {.name = "another path", .path = "LOGS\\" + kLogName},
      {.name = "only the other node's record", .file = other_node},
      {.name = "torn", .file = record.substr(0, kScanResumeRecordSize - 1)},
      {.name = "no file", .file = ""},
      {.name = "the file cannot be opened", .failing_own = 1},
      {.name = "the file cannot be read", .failing_read = 1},
      {.name = "the log's end cannot be found", .failing_seek = 1},
      {.name = "the log's last bytes cannot be read", .failing_read = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files.clear();
    dos.faults = DosFaults{};
    dos.files[kLogName] = c.log_now.value_or(log);
    if (!c.file || !c.file->empty()) dos.files[kResumeName] = c.file.value_or(record);
    if (c.failing_own != 0) FailCall(dos, DosCall::kOpenOwn, c.failing_own, kDosAccessDenied);
    if (c.failing_seek != 0) FailCall(dos, DosCall::kSeek, c.failing_seek, kDosSeekError);
    if (c.failing_read != 0) FailCall(dos, DosCall::kRead, c.failing_read, kDosReadFault);
    LogScanState state = Lookup(c.node, c.path);
    if (c.believed) {
      EXPECT_EQ(state.scanned, log.size());
      EXPECT_TRUE(state.new_user);
    } else {
      EXPECT_EQ(state.scanned, 0u);
      EXPECT_FALSE(state.new_user);
    }
    EXPECT_FALSE(IsOpen(dos, kResumeName));
  }
}

TEST_F(ScanResumeFakeTest, RewritesItsNodesRecordInPlace) {
  auto record_of = [&](const std::string& node, const std::string& log) {
    std::string record = RecordAfterScanning(dos, log);
    ScanResume resume;
    EXPECT_TRUE(DecodeScanResume(reinterpret_cast<const uint8_t*>(record.data()), &resume));
    resume.node = MakeShortString<3>(node);
    return resume;
  };
  auto bytes_of = [](const ScanResume& resume) {
    std::string record(kScanResumeRecordSize, '\0');
    EncodeScanResume(resume, reinterpret_cast<uint8_t*>(record.data()));
    return record;
  };
  ScanResume one = record_of("001", "first log");
  ScanResume two = record_of("002", "second log");
  ScanResume two_later = record_of("002", "second log, longer");
  ScanResume three = record_of("003", "third log");
  const std::string damaged(kScanResumeRecordSize, 'x');

  struct Case {
    const char* name;
    std::optional<std::string> before;
    const ScanResume* saved;
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"made when missing", std::nullopt, &one, bytes_of(one)},
      {"added after the others", bytes_of(one), &two, bytes_of(one) + bytes_of(two)},
      {"its own record rewritten", bytes_of(one) + bytes_of(two) + bytes_of(three), &two_later,
       bytes_of(one) + bytes_of(two_later) + bytes_of(three)},
      {"over the first damaged one", bytes_of(one) + damaged + damaged, &three,
       bytes_of(one) + bytes_of(three) + damaged},
      {"over a torn end", bytes_of(one) + "QVSC", &two, bytes_of(one) + bytes_of(two)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files.clear();
    if (c.before) dos.files[kResumeName] = *c.before;
    SaveScanResume(*c.saved);
    ASSERT_EQ(dos.files.count(kResumeName), 1u);
    EXPECT_EQ(dos.files[kResumeName], c.after);
    EXPECT_FALSE(IsOpen(dos, kResumeName));
  }

  // A file that cannot be opened for writing is left alone, and no other file is created.
  dos.files.clear();
  dos.files[kResumeName] = bytes_of(one);
  dos.faults = DosFaults{};
  dos.log.clear();
  FailCall(dos, DosCall::kOpenOwn, 1, kDosAccessDenied);
  SaveScanResume(two);
  EXPECT_EQ(dos.files[kResumeName], bytes_of(one));
  EXPECT_EQ(CountCalls(dos, DosCall::kCreate), 0);
}

// Returns `record` with its fields changed by `change` and its checksum made good again, as a
// forger (or a bug) would leave it.
std::string Forge(const std::string& record, void (*change)(uint8_t* bytes)) {
  std::string forged = record;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(forged.data());
  change(bytes);
  EncodeUint32Le(HashBytes(kFnvStart, bytes, kScanResumeRecordSize - 4),
                 bytes + kScanResumeRecordSize - 4);
  return forged;
}

// A record whose checksum is good is believed only where its fields agree with the log's bytes
// before the stop, which the run reads anyway.
TEST_F(ScanResumeFakeTest, BelievesNoFieldTheLogContradicts) {
  const std::string log = LongLog();
  const std::string ended_log = log + "\x1A" + Call(false, 1);
  const std::string past_ctrl_z = log.substr(0, 300) + "\x1A" + log.substr(300);
  struct Case {
    const char* name;
    std::string log;
    void (*change)(uint8_t* bytes);
    bool believed;
  };
  const Case cases[] = {
      {"as written", log, [](uint8_t*) {}, true},
      {"ended at a Ctrl-Z, as written", ended_log, [](uint8_t*) {}, true},
      {"ended, but no Ctrl-Z at the last byte", log, [](uint8_t* b) { b[kFlagsOffset] |= 2; },
       false},
      {"an unknown flag", log, [](uint8_t* b) { b[kFlagsOffset] |= 4; }, false},
      {"a context that is not the log's", log, [](uint8_t* b) { b[kContextOffset + 18] ^= 1; },
       false},
      {"a context of the wrong length", log, [](uint8_t* b) { b[kContextSizeOffset] = 18; }, false},
      {"nothing scanned, yet a new user, and the empty fingerprint", log,
       [](uint8_t* b) {
         EncodeUint64Le(0, b + kScannedOffset);
         b[kFlagsOffset] = 1;
         b[kContextSizeOffset] = 2;
         std::memset(b + kContextOffset, 0, kLogScanContextSize);
         b[kContextOffset] = '\r';
         b[kContextOffset + 1] = '\n';
         EncodeUint32Le(kFnvStart, b + kFingerprintOffset);
       },
       false},
      {"scanned on past a Ctrl-Z", past_ctrl_z, [](uint8_t*) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files.clear();
    // The record a run leaves on this log, the Ctrl-Z left out where the scan went past it.
    std::string record = RecordAfterScanning(dos, c.log);
    if (c.log == past_ctrl_z) {
      dos.files[kLogName] = past_ctrl_z;
      std::string clean = RecordAfterScanning(dos, log + "x");
      ScanResume resume;
      ASSERT_TRUE(DecodeScanResume(reinterpret_cast<const uint8_t*>(clean.data()), &resume));
      resume.state.scanned = past_ctrl_z.size();
      dos.files[kLogName] = past_ctrl_z;
      DosHandle handle = kNoHandle;
      ASSERT_EQ(Dos().open(kLogName.c_str(), kOpenReadDenyNone, &handle).code, 0);
      ASSERT_TRUE(FingerprintLog(handle, resume.state.scanned, &resume.fingerprint));
      ASSERT_EQ(Dos().close(handle).code, 0);
      EncodeScanResume(resume, reinterpret_cast<uint8_t*>(record.data()));
    }
    dos.files[kLogName] = c.log;
    dos.files[kResumeName] = Forge(record, c.change);
    LogScanState state = Lookup("002", kLogName);
    EXPECT_EQ(state.scanned > 0, c.believed);
  }
}

// Anything under the record's name that is not a file of ours is left alone: no record is read
// from it, none is written into it, and no file is made in its place.
TEST_F(ScanResumeFakeTest, LeavesAloneWhatIsNotOurs) {
  const std::string log = LongLog();
  const std::string record = RecordAfterScanning(dos, log);
  ScanResume resume;
  ASSERT_TRUE(DecodeScanResume(reinterpret_cast<const uint8_t*>(record.data()), &resume));
  const std::string page = "@CLS@@NOPAUSE@" + std::string(2000, 'p') + "\r\n@PAUSE@\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool link = false;
    bool other = false;
  };
  const Case cases[] = {
      {"a display page of that name", page},
      {"whole records of another format", std::string(4 * kScanResumeRecordSize, 'x')},
      {"our record, reached through a link", record, true},
      {"a FIFO or a device", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files.clear();
    dos.links.clear();
    dos.others.clear();
    dos.files[kLogName] = log;
    if (c.other) {
      dos.others.insert(kResumeName);
    } else {
      dos.files[kResumeName] = c.bytes;
    }
    if (c.link) dos.links.insert(kResumeName);
    EXPECT_EQ(Lookup("002", kLogName).scanned, 0u);
    SaveScanResume(resume);
    EXPECT_EQ(dos.files.count(kResumeName), c.other ? 0u : 1u);
    if (!c.other) {
      EXPECT_EQ(dos.files[kResumeName], c.bytes);
    }
  }
}

// The record never takes room a later run needs: it is made or grown only where a whole run's
// room is left beside it, and a run that finds less removes it before writing anything.
TEST_F(ScanResumeFakeTest, NeverTakesTheRoomOfARun) {
  const std::string log = LongLog();
  const std::string mine = RecordAfterScanning(dos, log);
  const std::string others =
      RecordAfterScanning(dos, log, "001") + RecordAfterScanning(dos, log, "003") +
      RecordAfterScanning(dos, log, "004") + RecordAfterScanning(dos, log, "005");
  ScanResume resume;
  ASSERT_TRUE(DecodeScanResume(reinterpret_cast<const uint8_t*>(mine.data()), &resume));
  constexpr uint32_t kCluster = 512;
  // The free clusters a run needs, which must be left after the record's growth.
  constexpr uint32_t kRun = kRoomForARunClusters + kRoomForARunBytes / kCluster;
  struct Case {
    const char* name;
    std::optional<std::string> before;
    uint32_t free_clusters;
    uint32_t free_entries = kEntriesUntold;
    std::optional<std::string> after_find;  // QUORVELN.SCN after the run's look-up
    std::optional<std::string> after_save;
  };
  const Case cases[] = {
      {"made with room to spare", std::nullopt, kRun + 1, kEntriesUntold, std::nullopt, mine},
      {"not made without", std::nullopt, kRun, kEntriesUntold, std::nullopt, std::nullopt},
      {"not made without a name to spare", std::nullopt, kRun + 1, kRoomForARunEntries,
       std::nullopt, std::nullopt},
      {"made with a name to spare", std::nullopt, kRun + 1, kRoomForARunEntries + 1, std::nullopt,
       mine},
      {"grown into a new cluster with room to spare", others, kRun + 1, kEntriesUntold, others,
       others + mine},
      {"given back rather than grown without", others, kRun, kEntriesUntold, others, std::nullopt},
      {"given back at the look-up when short", others + mine, kRun - 1, kEntriesUntold,
       std::nullopt, std::nullopt},
      {"rewritten in place at the edge", others + mine, kRun, kEntriesUntold, others + mine,
       others + mine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files.clear();
    dos.faults = DosFaults{};
    dos.files[kLogName] = log;
    if (c.before) dos.files[kResumeName] = *c.before;
    dos.cluster_size = kCluster;
    dos.disk_free = uint64_t{c.free_clusters} * kCluster;
    dos.free_entries = c.free_entries;
    Lookup("002", kLogName);
    auto now = [&]() -> std::optional<std::string> {
      if (dos.files.count(kResumeName) == 0) return std::nullopt;
      return dos.files[kResumeName];
    };
    EXPECT_EQ(now(), c.after_find);
    // The save finds the room the look-up found.
    dos.disk_free = uint64_t{c.free_clusters} * kCluster;
    SaveScanResume(resume);
    EXPECT_EQ(now(), c.after_save);
  }
  dos.disk_free = kUnlimitedDisk;

  // A record added at the end that cannot be written whole is cut off again, and a file made
  // for it removed: where the write fails, and where the disk takes it whole but keeps less
  // (DOSBox on a full host disk, which tells the room its mount was given).
  for (bool lossy : {false, true}) {
    for (bool made : {false, true}) {
      SCOPED_TRACE(std::string(made ? "made" : "grown") + (lossy ? ", lossy disk" : ""));
      dos.files.clear();
      dos.faults = DosFaults{};
      if (!made) dos.files[kResumeName] = others;
      dos.loses_writes_it_cannot_make = lossy;
      dos.disk_free = lossy ? kScanResumeRecordSize / 2 : kUnlimitedDisk;
      dos.told_free = lossy ? std::optional<uint64_t>(kUnlimitedDisk) : std::nullopt;
      if (!lossy) FailCall(dos, DosCall::kWrite, 1, kDosWriteFault);
      SaveScanResume(resume);
      EXPECT_EQ(dos.files.count(kResumeName), made ? 0u : 1u);
      if (!made) {
        EXPECT_EQ(dos.files[kResumeName], others);
      }
    }
  }
  dos.loses_writes_it_cannot_make = false;
  dos.told_free.reset();
  dos.disk_free = kUnlimitedDisk;
  // A disk that cannot tell its room has none.
  dos.files.clear();
  dos.faults = DosFaults{};
  FailCall(dos, DosCall::kDiskRoom, 1, 15);
  SaveScanResume(resume);
  EXPECT_EQ(dos.files.count(kResumeName), 0u);
}

// Before the lock, the record's room goes back on a short disk, but only while no run holds the
// lock, whose holder may have the file open.
TEST_F(ScanResumeFakeTest, GivesItsRoomBackBeforeTheLockOnlyWhileNoRunHoldsIt) {
  const std::string others = RecordAfterScanning(dos, LongLog(), "001");
  constexpr uint32_t kCluster = 512;
  constexpr uint32_t kRun = kRoomForARunClusters + kRoomForARunBytes / kCluster;
  struct Case {
    const char* name;
    bool held;
    uint32_t free_clusters;
    bool kept;
  };
  const Case cases[] = {
      {"short, no holder", false, kRun - 1, false},
      {"short, a holder", true, kRun - 1, true},
      {"room, no holder", false, kRun, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos.files = {{kResumeName, others}};
    dos.directories.clear();
    if (c.held) dos.directories.insert("QUORVELN.LCD");
    dos.cluster_size = kCluster;
    dos.disk_free = uint64_t{c.free_clusters} * kCluster;
    GiveBackRoomBeforeTheLock("QUORVELN.LCD");
    EXPECT_EQ(dos.files.count(kResumeName), c.kept ? 1u : 0u);
  }
}

// The check's look-up finds what the run's finds, and leaves a short disk's record where it is.
TEST_F(ScanResumeFakeTest, APeekFindsTheStopAndRemovesNothing) {
  const std::string log = LongLog();
  const std::string mine = RecordAfterScanning(dos, log);
  constexpr uint32_t kCluster = 512;
  constexpr uint32_t kRun = kRoomForARunClusters + kRoomForARunBytes / kCluster;
  dos.files = {{kLogName, log}, {kResumeName, mine}};
  dos.cluster_size = kCluster;
  dos.disk_free = uint64_t{kRun - 1} * kCluster;
  ScanResume stored;
  ASSERT_TRUE(DecodeScanResume(reinterpret_cast<const uint8_t*>(mine.data()), &stored));
  ASSERT_GT(stored.state.scanned, 0u);
  LogScanState peeked = Lookup("002", kLogName, PeekScanResume);
  EXPECT_EQ(peeked.scanned, stored.state.scanned);
  ASSERT_EQ(dos.files.count(kResumeName), 1u);
  EXPECT_EQ(dos.files[kResumeName], mine);
  LogScanState found = Lookup("002", kLogName);
  EXPECT_EQ(found.scanned, peeked.scanned);
  EXPECT_EQ(dos.files.count(kResumeName), 0u);
}

// Many histories of one host on the real disk. Between runs the log grows by calls cut at random
// points, is truncated, replaced, edited, removed and recreated, and the resume record is
// damaged, truncated, removed or made read-only. After every run the count matches what a whole
// scan of the log returns.
class ScanResumeHistoryTest : public ::testing::Test {
 protected:
  ScopedEnvironment environment_{EnvironmentMap{{"WCNODEID", "2"}}};
  ScopedFixedClock clock_{{2026, 12, 24, 4}, {12, 0, 0}};
};

// Returns text the host might write next: whole calls, stray line ends, and occasionally a
// Ctrl-Z with text after it.
std::string MoreLog(std::mt19937& random, int number) {
  std::uniform_int_distribution<int> pick(0, 19);
  std::string text;
  for (int i = 0; i < 4; ++i) {
    int p = pick(random);
    if (p < 12) {
      text += Call(p < 4, number + i);
    } else if (p < 16) {
      text += std::string(p - 11, '\r') + "\n";
    } else if (p < 19) {
      text += std::string(static_cast<size_t>(pick(random)) * 150, 'z') + "\r\n";
    } else {
      text += "\x1A" + kNewUser + "\r\n";
    }
  }
  return text;
}

// Returns a different log, one line longer, whose last call is the opposite of the old one's
// and whose bytes past the old length contain no marker: a run that continued from the old stop
// would miss the change.
std::string ReplacedLog(const std::string& old) {
  std::string calls = Call(!ReferenceNewUserFlag(old), 777);
  std::string pad;
  while (pad.size() + calls.size() + 2 < old.size()) {
    pad += std::string(std::min<size_t>(60, old.size() - pad.size() - calls.size() - 2), 'r');
    pad += "\r\n";
  }
  return pad + calls + "zz\r\n";
}

// Changes one byte in the last 4096: a letter of the last marker there, if there is one, so the
// marker no longer counts.
void EditNearTheEnd(std::mt19937& random, std::string& log) {
  size_t from = log.size() > kFingerprintSpan ? log.size() - kFingerprintSpan : 0;
  size_t marker = log.rfind("      * ");
  if (marker != std::string::npos && marker >= from && marker + 10 < log.size()) {
    log[marker + 9] ^= 0x20;
    return;
  }
  std::uniform_int_distribution<size_t> at(from, log.size() - 1);
  log[at(random)] ^= 0x20;
}

void SetWritable(const std::string& name, bool writable) {
  std::error_code ignored;
  fs::perms perms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  if (writable) perms |= fs::perms::owner_write;
  fs::permissions(name, perms, ignored);
}

TEST_F(ScanResumeHistoryTest, EveryRunCountsWhatAWholeScanCounts) {
  std::mt19937 random(24122026);
  int runs = 0;
  int resumed = 0;
  for (int history = 0; history < 12; ++history) {
    ScopedTempDir dir;
    std::string log;
    std::string pending;  // the rest of text the host has begun to write
    uint16_t expected = 0;
    for (int run = 0; run < 40; ++run) {
      SCOPED_TRACE("history " + std::to_string(history) + ", run " + std::to_string(run));
      std::uniform_int_distribution<int> action(0, 29);
      std::uniform_int_distribution<size_t> fraction(0, 1000);
      int a = action(random);
      bool log_there = FileExists(kLogName);
      if (pending.empty()) pending = MoreLog(random, run * 10);
      // Whoever damages or removes the record must be able to write to it: on Windows a
      // read-only file can be neither damaged nor removed.
      if (a >= 20 && a <= 22) SetWritable(kResumeName, true);
      if (a < 16 || !log_there) {
        // A call ends somewhere in the text, in the middle of a marker or between a CR and its
        // LF.
        size_t cut = pending.size() * fraction(random) / 1000;
        if (!log_there) log.clear();
        log += pending.substr(0, cut);
        pending.erase(0, cut);
      } else if (a == 16) {
        log.resize(log.size() * fraction(random) / 1000);
      } else if (a == 17) {
        log = ReplacedLog(log);
      } else if (a == 18 && !log.empty()) {
        EditNearTheEnd(random, log);
      } else if (a == 19) {
        log.clear();
      } else if (a == 20 && FileExists(kResumeName)) {
        std::string record = ReadWholeFile(kResumeName);
        std::uniform_int_distribution<size_t> at(0, record.size() - 1);
        if (!record.empty()) record[at(random)] ^= 0x01;
        WriteWholeFile(kResumeName, record);
      } else if (a == 21 && FileExists(kResumeName)) {
        std::string record = ReadWholeFile(kResumeName);
        WriteWholeFile(kResumeName, record.substr(0, record.size() * fraction(random) / 1000));
      } else if (a == 22) {
        fs::remove(kResumeName);
      } else if (a == 23) {
        SetWritable(kResumeName, false);
      } else if (a == 24) {
        SetWritable(kResumeName, true);
      }
      if (a == 19) {
        fs::remove(kLogName);
      } else {
        WriteWholeFile(kLogName, log);
      }

      if (FileExists(kLogName) && FileExists(kResumeName)) {
        ++runs;
        DosHandle handle = kNoHandle;
        ASSERT_EQ(Dos().open(kLogName.c_str(), kOpenReadDenyNone, &handle).code, 0);
        if (FindScanResume("002", kLogName, handle).scanned > 0) ++resumed;
        ASSERT_EQ(Dos().close(handle).code, 0);
      }
      uint16_t count = 0;
      ScanResume resume;
      RunFailure failure = UpdateNewUserTally("", NodeNumber(), &count, &resume);
      if (!FileExists(kLogName)) {
        ASSERT_EQ(failure.kind, FailureKind::kLogged);
        continue;
      }
      ASSERT_FALSE(failure.failed()) << failure.file() << " " << failure.status;
      if (ReferenceNewUserFlag(log)) ++expected;
      ASSERT_EQ(count, expected);
      SaveScanResume(resume);
    }
    SetWritable(kResumeName, true);
  }
  // Most runs that find a record use it, so the history really tests continuing from it.
  EXPECT_GT(resumed, runs / 2);
}

}  // namespace

// A log larger than 4 GiB, as a busy node's log may grow on Linux and Windows, whose last call
// lies beyond 4 GiB: a run continues from a stop past 4 GiB and counts that call. The file is
// sparse, so that it takes no space, and resumed, so that nothing reads the 4 GiB of zeros in
// front of it.
TEST_F(ScanResumeHistoryTest, GoesOnPast4GiB) {
  ScopedTempDir dir;
  constexpr FilePosition kStop = (FilePosition{1} << 32) + 50;
  { std::ofstream log(kLogName, std::ios::binary); }
  std::error_code error;
  fs::resize_file(kLogName, kStop + 30, error);
  if (error) GTEST_SKIP() << "no room for a sparse file of 4 GiB here: " << error.message();
  {
    std::ofstream log(kLogName, std::ios::binary | std::ios::app);
    log << "\r\n" << Call(true, 1);
  }
  ScanResume stop;
  stop.known = true;
  stop.node = MakeShortString<3>("002");
  stop.path = kLogName;
  stop.state.scanned = kStop;
  stop.state.context_size = kLogScanContextSize;
  std::fill(stop.state.context, stop.state.context + kLogScanContextSize, 0);
  const std::string zeros(kFingerprintSpan, '\0');
  stop.fingerprint =
      HashBytes(kFnvStart, reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size());
  SaveScanResume(stop);

  DosHandle handle = kNoHandle;
  ASSERT_EQ(Dos().open(kLogName.c_str(), kOpenReadDenyNone, &handle).code, 0);
  EXPECT_EQ(FindScanResume("002", kLogName, handle).scanned, kStop);
  ASSERT_EQ(Dos().close(handle).code, 0);
  uint16_t count = 0;
  ScanResume resume;
  ASSERT_FALSE(UpdateNewUserTally("", NodeNumber(), &count, &resume).failed());
  EXPECT_EQ(count, 1);
  EXPECT_EQ(resume.state.scanned, fs::file_size(kLogName));
  fs::remove(kLogName);
}

}  // namespace quorveln
