/*
 * Checks the stamps against fixed clock values and the log entries byte for byte against the file
 * they leave. The entry tests share a fixture whose clock stands still, so Entry can spell out the
 * expected stamp. They cover a new log, an existing one with an end mark, an overlong message, and
 * a log or lock that cannot be opened.
 */
#include "errors/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dosfile/lock_file.h"
#include "platform/clock.h"
#include "platform/dos_error.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

// The parentheses matter: with braces this would be a string of two characters, the one with code
// 80 and a hyphen.
const std::string kRule(80, '-');

// `date` holds year, month, day and day of week, with 0 for Sunday. DateStamp takes the weekday as
// given and does not work it out from the date.
struct StampCase {
  CalendarDate date;
  ClockTime time;
  const char* date_text;
  const char* time_text;
};

TEST(DateTimeStampTest, FollowsTheLogFormat) {
  const StampCase cases[] = {
      {{2025, 1, 4, 6}, {9, 5, 3}, "Sat  1/4/25", "09:05:03"},
      {{2001, 1, 1, 1}, {0, 0, 0}, "Mon  1/1/01", "00:00:00"},
      {{1992, 12, 31, 4}, {23, 59, 59}, "Thu  12/31/92", "23:59:59"},
      {{2005, 7, 10, 0}, {12, 30, 7}, "Sun  7/10/05", "12:30:07"},
  };
  for (const StampCase& c : cases) {
    ScopedFixedClock fixed(c.date, c.time);
    EXPECT_EQ(DateStamp(), c.date_text);
    EXPECT_EQ(TimeStamp(), c.time_text);
  }
}

TEST(TwoDigitsTest, PadsOnlyOneDigit) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(123), "123");
}

class WriteErrorLogEntryTest : public ::testing::Test {
 protected:
  // Writes the entry and releases the log's lock, which a run would hold until it ends.
  RunFailure Write(std::string_view message) {
    HeldLock held;
    RunFailure failure = WriteErrorLogEntry(message, &held);
    // Also expected to succeed when no lock was taken, as in the test where the lock's name is a
    // directory.
    EXPECT_FALSE(UnlockFile(held).failed());
    return failure;
  }

  ScopedFixedClock clock{{2025, 1, 4, 6}, {9, 5, 3}};
  ScopedTempDir dir;
};

std::string Entry(const std::string& message) {
  return CrLfLines({"Sat  1/4/25 - 09:05:03", "     * " + message, kRule});
}

TEST_F(WriteErrorLogEntryTest, CreatesTheLogWithOneEntry) {
  EXPECT_FALSE(Write("Configuration file not found.").failed());
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"), Entry("Configuration file not found."));
}

TEST_F(WriteErrorLogEntryTest, AppendsAfterEarlierEntriesAndInPlaceOfAnEndMark) {
  // The entry is 24 + 14 + 82 = 120 bytes with its line ends, so the mark at offset 120 lies
  // within the last 128 bytes and is cut.
  WriteWholeFile("QUORVELN.ERR", Entry("first") + "\x1A");
  EXPECT_FALSE(Write("second").failed());
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"), Entry("first") + Entry("second"));
}

TEST_F(WriteErrorLogEntryTest, EndMarkBeforeTheLast128BytesIsKept) {
  // 1 + 200 + 2 = 203 bytes; the last 128 begin at offset 75, well after the mark at offset 0.
  std::string old = "\x1A" + std::string(200, 'x') + "\r\n";
  WriteWholeFile("QUORVELN.ERR", old);
  EXPECT_FALSE(Write("m").failed());
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"), old + Entry("m"));
}

TEST_F(WriteErrorLogEntryTest, LongMessageKeepsThePrefixAnd248Characters) {
  std::string message(300, 'm');
  EXPECT_FALSE(Write(message).failed());
  // The prefix has 7 characters, and 7 + 248 = 255 is the length at which the joined line is cut;
  // the other 52 are dropped.
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"), Entry(std::string(248, 'm')));
}

TEST_F(WriteErrorLogEntryTest, LogThatCannotBeWrittenIsTheRunTimeError) {
  // A directory of that name can be neither read nor appended to.
  std::filesystem::create_directory("QUORVELN.ERR");
  ASSERT_TRUE(std::filesystem::is_directory("QUORVELN.ERR"));
  // The failed trial read is not kDosFileNotFound, so no log is created; the append is tried, and
  // its status is the one reported.
  RunFailure failure = Write("m");
  EXPECT_EQ(failure.kind, FailureKind::kRunTimeError);
  EXPECT_EQ(failure.status, kDosAccessDenied);
  EXPECT_EQ(failure.file(), "QUORVELN.ERR");
}

TEST_F(WriteErrorLogEntryTest, EntryIsWrittenWhenItsLockCannotBeHad) {
  // The lock only keeps the nodes' entries apart; without it, the entry must still be written to
  // the log.
  std::filesystem::create_directory("QUORVELN.ELK");
  EXPECT_FALSE(Write("m").failed());
  EXPECT_EQ(ReadWholeFile("QUORVELN.ERR"), Entry("m"));
}

}  // namespace

}  // namespace quorveln
