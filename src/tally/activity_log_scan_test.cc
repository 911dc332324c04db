#include "tally/activity_log_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dosfile/shared_text_file.h"
#include "platform/dos_error.h"
#include "tally/new_user_tally.h"
#include "testing/fake_dos.h"
#include "testing/reference_log_scan.h"

namespace quorveln {

namespace {

const std::string kSettings(kLineSettingsMarker);
const std::string kNewUser(kNewUserMarker);
const std::string kLogName = "ACTIVITY.001";
constexpr char kZ = '\x1A';

// Shows a log's control bytes, for a failure message.
std::string Visible(const std::string& log) {
  std::string shown;
  for (char c : log) {
    if (c == '\r') {
      shown += "<CR>";
    } else if (c == '\n') {
      shown += "<LF>";
    } else if (c == kZ) {
      shown += "<^Z>";
    } else {
      shown += c;
    }
  }
  return shown;
}

struct ScanResult {
  uint16_t status = 0;
  bool new_user = false;
};

class ActivityLogScanTest : public ::testing::Test {
 protected:
  ScanResult Scan(const std::string& log, uint16_t block_size) {
    dos.files[kLogName] = log;
    DosHandle handle = kNoHandle;
    EXPECT_EQ(Dos().open(kLogName.c_str(), 0x40, &handle).code, 0);
    ScanResult result;
    result.new_user = true;  // the scan must set it either way
    result.status = ScanLogForNewUser(handle, block_size, &result.new_user).code;
    EXPECT_EQ(Dos().close(handle).code, 0);
    return result;
  }

  // Scans with `calls`, a table on top of the fake, installed.
  ScanResult ScanThrough(const DosCalls& calls, const std::string& log, uint16_t block_size) {
    ScopedDosCalls over_the_fake(calls);
    return Scan(log, block_size);
  }

  // Returns the flag as the shared file's line reader finds it; the scan replaces that reader.
  bool LineReaderFlag(const std::string& log) {
    dos.files[kLogName] = log;
    SharedTextFile file;
    AssignShared(file, kLogName);
    EXPECT_FALSE(OpenSharedForReading(file).failed());
    bool new_user = false;
    bool at_end = false;
    while (!AtEnd(file, &at_end).failed() && !at_end) {
      std::string line;
      EXPECT_FALSE(ReadLine(file, kMarkerLength, &line).failed());
      if (line == kSettings) new_user = false;
      if (line == kNewUser) new_user = true;
    }
    EXPECT_FALSE(CloseShared(file).failed());
    return new_user;
  }

  FakeDos dos;
  ScopedFakeDos installed{dos};
};

// The pieces random logs are built from: the markers and near misses of them, lines that
// continue after a marker, every kind of line end, and the bytes a marker starts with.
const std::string kPieces[] = {
    kSettings,
    kNewUser,
    kSettings + ", No parity, 1 Stop bit, 28800 baud",
    kNewUser + "pplication completed",
    kSettings.substr(0, 17),
    kNewUser.substr(0, 17),
    " " + kNewUser,
    kSettings.substr(1),
    "      * New User a",
    "      * Read 3 messages",
    "      * ",
    "*",
    " ",
    "x",
    "Sun 01/05/2025 08:00 Call 1234",
    "\r",
    "\n",
    "\r\n",
    "\r\n",
    "\r\n",
    "\r\n",
    "\r\r\n",
    "\n\r",
};

std::string RandomLog(std::mt19937& random, size_t size) {
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> ctrl_z(0, 60);
  std::string log;
  while (log.size() < size) {
    log += ctrl_z(random) == 0 ? std::string(1, kZ) : kPieces[piece(random)];
  }
  return log;
}

TEST_F(ActivityLogScanTest, AgreesWithTheReferenceOnRandomLogs) {
  // Block sizes below the 19 bytes kept from one block to the next make a marker span several
  // blocks; 128 is the shared file's buffer.
  const uint16_t block_sizes[] = {1, 2, 3, 7, 17, 18, 19, 20, 21, 64, 128, 1000, kLogScanBlockSize};
  std::mt19937 random(20250105);
  std::uniform_int_distribution<size_t> size(0, 1200);
  int new_user_logs = 0;
  for (int n = 0; n < 300; ++n) {
    std::string log = RandomLog(random, size(random));
    bool expected = ReferenceNewUserFlag(log);
    new_user_logs += expected ? 1 : 0;
    ASSERT_EQ(LineReaderFlag(log), expected) << "log " << n << ": " << Visible(log);
    for (uint16_t block_size : block_sizes) {
      ScanResult result = Scan(log, block_size);
      ASSERT_EQ(result.status, 0);
      ASSERT_EQ(result.new_user, expected)
          << "log " << n << ", block size " << block_size << ": " << Visible(log);
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(new_user_logs, 30);
  EXPECT_LT(new_user_logs, 270);
}

// A scan that stops where the log ended and continues once the host has written more, at every
// kind of cut: inside a marker, between a CR and its LF, after a Ctrl-Z.
TEST_F(ActivityLogScanTest, GoingOnAfterTheLogGrewAgreesWithAWholeScan) {
  const uint16_t block_sizes[] = {1, 7, 19, 20, 128, kLogScanBlockSize};
  std::mt19937 random(20261224);
  std::uniform_int_distribution<size_t> size(0, 600);
  for (int n = 0; n < 200; ++n) {
    std::string log = RandomLog(random, size(random));
    size_t text_end = log.find(kZ);
    std::uniform_int_distribution<size_t> cut_at(0, log.size());
    size_t cut = cut_at(random);
    for (uint16_t block_size : block_sizes) {
      SCOPED_TRACE("log " + std::to_string(n) + ", cut at " + std::to_string(cut) +
                   ", block size " + std::to_string(block_size) + ": " + Visible(log));
      LogScanState state;
      for (const std::string& file : {log.substr(0, cut), log}) {
        dos.files[kLogName] = file;
        DosHandle handle = kNoHandle;
        ASSERT_EQ(Dos().open(kLogName.c_str(), 0x40, &handle).code, 0);
        ASSERT_EQ(ContinueLogScan(handle, block_size, &state).code, 0);
        ASSERT_EQ(Dos().close(handle).code, 0);
        ASSERT_EQ(state.new_user, ReferenceNewUserFlag(file));
      }
      bool ended = text_end != std::string::npos;
      EXPECT_EQ(state.ended, ended);
      EXPECT_EQ(state.scanned, ended ? text_end + 1 : log.size());
    }
  }
}

// Returns a log whose last call before `at` ended with `marker`, padded with a long line up to
// `at`.
std::string LogUpTo(size_t at, const std::string& marker) {
  std::string head = kSettings + ", 28800 baud\r\n" + marker + "\r\n      * Logged off\r\n";
  return head + std::string(at - head.size(), 'x');
}

TEST_F(ActivityLogScanTest, FindsMarkersAcrossTheBlockBoundaries) {
  struct Snippet {
    const char* label;
    std::string before;  // what comes between the padding and the marker
    int cut_at;          // a Ctrl-Z goes into the marker before this character; -1 for none
  };
  const Snippet snippets[] = {
      {"after CR LF", "\r\n", -1},      {"after CR", "\r", -1},
      {"after LF alone", "\n", -1},     {"after CR LF LF", "\r\n\n", -1},
      {"after CR CR LF", "\r\r\n", -1}, {"cut at its last character", "\r\n", 17},
      {"cut in the middle", "\r\n", 9}, {"after a Ctrl-Z", std::string("\r\n") + kZ + "\r\n", -1},
  };
  const std::string tails[] = {"\r\n", "", "\r\n      * Logged off\r\n"};
  // The shared file's buffer, a small block such as a small-memory build would read, and the
  // scan's own block.
  for (uint16_t block_size : {kSharedBufferSize, uint16_t{4096}, kLogScanBlockSize}) {
    for (const Snippet& s : snippets) {
      for (bool new_user_last : {false, true}) {
        // The call before is of the other kind, so that the answer depends on the snippet.
        const std::string& earlier = new_user_last ? kSettings : kNewUser;
        std::string marker = new_user_last ? kNewUser : kSettings;
        if (s.cut_at >= 0) marker.insert(static_cast<size_t>(s.cut_at), 1, kZ);
        std::string snippet = s.before + marker;
        // The snippet starts just after the boundary, then at every byte before it until it
        // lies entirely in the first block.
        for (size_t back = 0; back <= snippet.size() + 1; ++back) {
          for (const std::string& tail : tails) {
            std::string log = LogUpTo(block_size - back, earlier) + snippet + tail;
            bool expected = ReferenceNewUserFlag(log);
            ScanResult result = Scan(log, block_size);
            ASSERT_EQ(result.status, 0);
            ASSERT_EQ(result.new_user, expected)
                << s.label << ", block size " << block_size << ", " << back
                << " bytes before the boundary, new user last " << new_user_last << ", tail "
                << Visible(tail);
          }
        }
      }
    }
  }
  // The sweep is only as good as the reference's reading of these logs.
  EXPECT_TRUE(ReferenceNewUserFlag(LogUpTo(200, kSettings) + "\r\n" + kNewUser));
  EXPECT_FALSE(ReferenceNewUserFlag(LogUpTo(200, kSettings) + "\n" + kNewUser));
  EXPECT_TRUE(ReferenceNewUserFlag(LogUpTo(200, kSettings) + "\r\r\n" + kNewUser));
  EXPECT_FALSE(ReferenceNewUserFlag(LogUpTo(200, kSettings) + "\r\n\n" + kNewUser));
}

// Returns calls as the host logs them, the last one a known user's.
std::string KnownCalls(size_t size) {
  std::string log;
  while (log.size() < size) {
    log += kSettings + ", No parity, 1 Stop bit, 28800 baud\r\n";
    if (log.size() % 7 == 0) log += kNewUser + "pplication completed\r\n";
    log += "      * Read 3 messages\r\n      * Logged off normally\r\n";
  }
  return log + kSettings + "\r\n      * Logged off normally\r\n";
}

TEST_F(ActivityLogScanTest, ReadsInWholeBlocksUpToTheTextEnd) {
  const int64_t block = kLogScanBlockSize;
  const std::string calls = KnownCalls(2 * block + 500);
  const int64_t size = static_cast<int64_t>(calls.size());
  struct Case {
    const char* label;
    std::string log;
    std::vector<int64_t> reads;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"under a block", calls.substr(0, 300), {300}},
      {"two blocks and a bit", calls, {block, block, size - 2 * block}},
      {"exactly a block", calls.substr(0, kLogScanBlockSize), {block}},
      {"Ctrl-Z in the first block", calls.substr(0, 1000) + kZ + calls, {block}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    dos.log.clear();
    Scan(c.log, kLogScanBlockSize);
    EXPECT_EQ(CallSizes(dos, DosCall::kRead), c.reads);
  }
}

// A DOS table on top of the fake; after each of its reads, another node changes the log.
FakeDos* g_changed_dos = nullptr;
DosCalls g_fake_calls;
std::string g_change;  // appended after every read; empty: the log is cut to 10 bytes instead

int g_changes_left = 0;  // so that a scan that would follow the writer for ever still ends

DosStatus ReadThenChange(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  DosStatus read = g_fake_calls.read(handle, buffer, count, done);
  std::string& log = g_changed_dos->files[kLogName];
  if (g_changes_left-- <= 0) return read;
  if (g_change.empty()) {
    log.resize(std::min<size_t>(log.size(), 10));
  } else {
    log += g_change;
  }
  return read;
}

TEST_F(ActivityLogScanTest, AnotherNodeWritingDuringTheScanIsHarmless) {
  const std::string new_user_call = kSettings + "\r\n" + kNewUser + "\r\n      * Logged off\r\n";
  std::string outpacing;
  while (outpacing.size() < 3 * kLogScanBlockSize) outpacing += new_user_call;
  const std::string original = KnownCalls(3 * kLogScanBlockSize);
  struct Case {
    const char* label;
    std::string change;
    uint16_t block_size;
  };
  const Case cases[] = {
      {"a call appended after each read", new_user_call, kLogScanBlockSize},
      {"more than a read appended after each read", outpacing, kLogScanBlockSize},
      {"appended to, read in the driver's buffer size", outpacing.substr(0, 1000),
       kSharedBufferSize},
      {"cut short after the first read", "", kLogScanBlockSize},
  };
  g_changed_dos = &dos;
  g_fake_calls = Dos();
  DosCalls changing = g_fake_calls;
  changing.read = ReadThenChange;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    g_change = c.change;
    g_changes_left = 100;
    dos.log.clear();
    ScanResult result = ScanThrough(changing, original, c.block_size);
    EXPECT_EQ(result.status, 0);
    std::string read;
    for (const DosCallRecord& record : dos.log) {
      if (record.call == DosCall::kRead) read += original.substr(read.size(), record.done);
    }
    // Nothing beyond the bytes the log held at the start is read, and the bytes read decide
    // the answer.
    EXPECT_LE(read.size(), original.size());
    EXPECT_EQ(result.new_user, ReferenceNewUserFlag(read));
    if (!c.change.empty()) {
      EXPECT_EQ(read, original);
    }
  }
}

// The destination of every read, recorded by a DOS table on top of the fake.
std::vector<uintptr_t> g_read_destinations;

DosStatus RecordDestination(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  g_read_destinations.push_back(reinterpret_cast<uintptr_t>(buffer));
  return g_fake_calls.read(handle, buffer, count, done);
}

TEST_F(ActivityLogScanTest, ReadsIntoAlignedMemory) {
  g_fake_calls = Dos();
  DosCalls recording = g_fake_calls;
  recording.read = RecordDestination;
  // Each block size gives the buffer a different size, and so a different place on the heap;
  // the bytes kept in front of the block must not break its alignment.
  const uint16_t block_sizes[] = {1, 19, 100, 4096, kLogScanBlockSize};
  for (uint16_t block_size : block_sizes) {
    SCOPED_TRACE(testing::Message() << "block size " << block_size);
    const std::string log = KnownCalls(2 * block_size + 100);
    g_read_destinations.clear();
    ScanResult result = ScanThrough(recording, log, block_size);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.new_user, ReferenceNewUserFlag(log));
    ASSERT_FALSE(g_read_destinations.empty());
    for (uintptr_t destination : g_read_destinations) {
      EXPECT_EQ(destination % kLogScanAlignment, 0u);
    }
  }
}

TEST_F(ActivityLogScanTest, FailuresGiveTheirStatusAndClearTheFlag) {
  // The first 128-byte block ends with a new user's call, and the rest with a known user's.
  std::string log = std::string(100, 'x') + "\r\n" + kNewUser + "\r\n";
  log += std::string(kSharedBufferSize - log.size(), 'x') + "\r\n" + KnownCalls(1000);
  struct Case {
    DosCall call;
    int nth;
    uint16_t error;
    uint16_t status;
  };
  const Case cases[] = {
      {DosCall::kSeek, 1, kDosInvalidHandle, kDosInvalidHandle},
      {DosCall::kSeek, 2, kDosInvalidHandle, kDosInvalidHandle},
      {DosCall::kRead, 1, kDosReadFault, kDosDiskRead},
      // The first block ends with a new user's call; a failed read after it still leaves the
      // flag clear.
      {DosCall::kRead, 2, kDosReadFault, kDosDiskRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "call " << static_cast<int>(c.call) << " #" << c.nth);
    dos.faults = DosFaults{};
    FailCall(dos, c.call, c.nth, c.error);
    ScanResult result = Scan(log, kSharedBufferSize);
    EXPECT_EQ(result.status, c.status);
    EXPECT_FALSE(result.new_user);
  }
}

}  // namespace

}  // namespace quorveln
