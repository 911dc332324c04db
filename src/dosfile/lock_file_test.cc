#include "dosfile/lock_file.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "testing/dos_faults.h"
#include "testing/fake_dos.h"

namespace quorveln {

namespace {

const std::string kLockName = "QUORVELN.LCK";
const std::string kLockDirectory = "QUORVELN.LCD";
const std::string kGuardDirectory = "QUORVELN.LCT";

std::string StampBytes(uint32_t seconds) {
  return {static_cast<char>(seconds & 0xFF), static_cast<char>((seconds >> 8) & 0xFF),
          static_cast<char>((seconds >> 16) & 0xFF), static_cast<char>(seconds >> 24)};
}

// A host directory on DOS without SHARE: every lock answers 1, and, as in DOSBox, a handle
// reads what the file held when it was opened.
class LockWithoutShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_.faults.lock_not_there = true;
    dos_.reads_as_opened = true;
    dos_.clock = &clock_;
  }

  // A lock held by another run, taken at `stamp`.
  void HeldElsewhere(uint32_t stamp) {
    dos_.files[kLockName] = StampBytes(stamp);
    dos_.directories.insert(kLockDirectory);
  }

  int Idles() const { return CountCalls(dos_, DosCall::kIdle); }

  ScopedFixedClock clock_{{2026, 3, 2, 1}, {10, 0, 0}};
  FakeDos dos_;
};

TEST(LockWithShareTest, TheRegionLockAloneHoldsIt) {
  FakeDos dos;
  ScopedFakeDos installed(dos);
  {
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    EXPECT_EQ(lock.directory[0], '\0');
    EXPECT_EQ(UnlockFile(lock).code, 0);
  }
  EXPECT_EQ(CountCalls(dos, DosCall::kMakeDirectory), 0);
  EXPECT_EQ(CountCalls(dos, DosCall::kWrite), 0);
  EXPECT_EQ(dos.files[kLockName], "");

  // A lock that fails as SHARE fails it ends the taking, as before.
  FailCall(dos, DosCall::kLock, 2, kDosLockViolation);
  HeldLock lock;
  EXPECT_EQ(LockFile(kLockName, &lock).code, kDosLockViolation);
  EXPECT_EQ(CountCalls(dos, DosCall::kMakeDirectory), 0);
  EXPECT_TRUE(dos.open_files.empty());
}

TEST_F(LockWithoutShareTest, ADirectoryHoldsItWithTheHoldersStamp) {
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(dos_.directories, (std::set<std::string>{kLockDirectory}));
  EXPECT_EQ(dos_.files[kLockName], StampBytes(ClockSeconds()));
  // Written through a handle closed at once, so that another DOSBox instance reads it.
  EXPECT_EQ(dos_.open_files.size(), 1u);
  EXPECT_EQ(Idles(), 0);
  EXPECT_EQ(UnlockFile(lock).code, 0);
  EXPECT_TRUE(dos_.directories.empty());
  EXPECT_TRUE(dos_.open_files.empty());
}

TEST_F(LockWithoutShareTest, ClockSecondsCountFrom1980) {
  const struct {
    CalendarDate date;
    ClockTime time;
    uint32_t seconds;
  } cases[] = {
      {{1980, 1, 1, 2}, {0, 0, 0}, 0},
      {{1980, 3, 1, 6}, {0, 0, 1}, (31 + 29) * 86400u + 1},  // 1980 is a leap year
      {{1981, 1, 1, 4}, {23, 59, 59}, 366 * 86400u + 86399},
      {{2000, 12, 31, 0}, {12, 0, 0}, (20 * 365 + 5 + 365) * 86400u + 43200},  // 2000 leaps
      {{2101, 3, 1, 2}, {0, 0, 0}, (121 * 365 + 30 + 59) * 86400u},            // 2100 does not
  };
  for (const auto& c : cases) {
    ScopedFixedClock fixed(c.date, c.time);
    EXPECT_EQ(ClockSeconds(), c.seconds) << c.date.year << "-" << c.date.month;
  }
}

// DOSBox's answer when the holder removes the directory between the failed make and DOSBox's
// look at why it failed.
TEST_F(LockWithoutShareTest, APathNotFoundThatDoesNotLastIsTriedAgain) {
  FailCall(dos_, DosCall::kMakeDirectory, 1, kDosPathNotFound);
  FailCall(dos_, DosCall::kMakeDirectory, 2, kDosPathNotFound);
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(CountCalls(dos_, DosCall::kMakeDirectory), 3);
  EXPECT_EQ(Idles(), 0);
}

TEST_F(LockWithoutShareTest, AWaitingRunTakesTheLockWhenItsHolderLetsGo) {
  HeldElsewhere(ClockSeconds());
  // The holder ends its run on the third idle call of the waiting one.
  dos_.after_call = [&](const DosCallRecord& record) {
    if (record.call == DosCall::kIdle && Idles() == 3) dos_.directories.erase(kLockDirectory);
  };
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(Idles(), 3);
  EXPECT_EQ(dos_.files[kLockName], StampBytes(ClockSeconds()));
  EXPECT_EQ(CountCalls(dos_, DosCall::kMakeDirectory), 4);  // no guard was made
}

// Each idle call moves the clock on by one second.
TEST_F(LockWithoutShareTest, ALockLeftBehindIsTakenOverOnceItIsOlderThanAnyRun) {
  const struct {
    const char* name;
    uint32_t age;      // of the stamp when the run starts
    int least_wait;    // seconds
    int longest_wait;  // seconds
  } cases[] = {
      // Read the same a second apart, then taken over.
      {"long dead", 3600, 2, 3},
      {"just over the bound", kStaleLockSeconds + 1, 2, 3},
      // Waited for until the stamp is older than a run can hold a lock.
      {"died a moment ago", 0, kStaleLockSeconds + 1, kStaleLockSeconds + 2},
      // A stamp far ahead of the clock is no holder either (a clock set back).
      {"from the future", static_cast<uint32_t>(-3600), 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos;
    dos.faults.lock_not_there = true;
    ScopedFixedClock clock({2026, 3, 2, 1}, {10, 0, 0});
    dos.clock = &clock;
    uint32_t started = ClockSeconds();
    dos.files[kLockName] = StampBytes(started - c.age);
    dos.directories.insert(kLockDirectory);
    ScopedFakeDos installed(dos);
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    uint32_t waited = ClockSeconds() - started;
    EXPECT_GE(waited, static_cast<uint32_t>(c.least_wait));
    EXPECT_LE(waited, static_cast<uint32_t>(c.longest_wait));
    EXPECT_EQ(dos.files[kLockName], StampBytes(ClockSeconds()));
    // Taken over under the guard, which is gone again; the lock's directory stays, now ours.
    EXPECT_EQ(CountCalls(dos, DosCall::kRemoveDirectory), 1);
    EXPECT_EQ(dos.directories, (std::set<std::string>{kLockDirectory}));
    EXPECT_EQ(UnlockFile(lock).code, 0);
    EXPECT_TRUE(dos.directories.empty());
  }
}

TEST_F(LockWithoutShareTest, AGuardLeftByARunThatDiedTakingOverIsRemoved) {
  HeldElsewhere(ClockSeconds() - 3600);
  dos_.directories.insert(kGuardDirectory);
  uint32_t started = ClockSeconds();
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  uint32_t waited = ClockSeconds() - started;
  EXPECT_GT(waited, kStaleLockSeconds);
  EXPECT_LT(waited, kStaleLockSeconds + 5);
  EXPECT_EQ(dos_.files[kLockName], StampBytes(ClockSeconds()));
  EXPECT_EQ(dos_.directories, (std::set<std::string>{kLockDirectory}));
}

// Two runs read the same stale stamp. The second takes the lock over while the first is about to
// make the guard; the first then finds the stamp changed and waits for the second to let go.
TEST_F(LockWithoutShareTest, TwoRunsThatFindTheSameStaleLockDoNotBothTakeIt) {
  HeldElsewhere(ClockSeconds() - 3600);
  HeldLock second;
  bool second_ran = false;
  bool second_holds = false;
  bool second_released = false;
  int first_stamp_writes_while_second_held = 0;
  dos_.after_call = [&](const DosCallRecord& record) {
    if (second_holds && !second_released && record.call == DosCall::kWrite) {
      ++first_stamp_writes_while_second_held;
    }
    // The first run's look that finds the stamp stale: the first guard it would make comes next.
    bool first_decides = record.call == DosCall::kRead && CountCalls(dos_, DosCall::kRead) == 3;
    if (first_decides && !second_ran) {
      second_ran = true;
      ASSERT_EQ(LockFile(kLockName, &second).code, 0);
      second_holds = true;
    } else if (second_holds && !second_released && record.call == DosCall::kIdle) {
      second_released = true;
      EXPECT_EQ(UnlockFile(second).code, 0);
    }
  };
  ScopedFakeDos installed(dos_);
  HeldLock first;
  ASSERT_EQ(LockFile(kLockName, &first).code, 0);
  EXPECT_TRUE(second_ran);
  EXPECT_TRUE(second_released);
  EXPECT_EQ(first_stamp_writes_while_second_held, 0);
  EXPECT_EQ(dos_.directories, (std::set<std::string>{kLockDirectory}));
  dos_.after_call = nullptr;
  EXPECT_EQ(UnlockFile(first).code, 0);
}

TEST_F(LockWithoutShareTest, ARunThatNeverGetsTheLockGivesUpAfterABoundedWait) {
  HeldElsewhere(ClockSeconds());
  // Other runs keep taking the lock: the stamp changes every second.
  dos_.after_call = [&](const DosCallRecord& record) {
    if (record.call == DosCall::kIdle) dos_.files[kLockName] = StampBytes(ClockSeconds());
  };
  uint32_t started = ClockSeconds();
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  EXPECT_EQ(LockFile(kLockName, &lock).code, kDosLockViolation);
  EXPECT_EQ(ClockSeconds() - started, kLongestLockWaitSeconds + 1);
  EXPECT_TRUE(dos_.open_files.empty());
  EXPECT_EQ(dos_.directories, (std::set<std::string>{kLockDirectory}));
}

// A failure of any call the lock makes ends the taking with that call's error, and leaves
// neither a handle open nor a directory of ours behind.
TEST_F(LockWithoutShareTest, AFailedCallEndsTheTakingAndLeavesNothingHeld) {
  const struct {
    const char* name;
    DosCall call;
    int nth;
    uint16_t error;
    uint16_t status;
    bool from_then_on = false;
  } cases[] = {
      {"open for writing", DosCall::kOpen, 2, kDosAccessDenied, kDosAccessDenied},
      {"directory in a missing path", DosCall::kMakeDirectory, 1, kDosPathNotFound,
       kDosPathNotFound, true},
      {"stamp write", DosCall::kWrite, 1, kDosWriteFault, kDosWriteFault},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos;
    dos.faults.lock_not_there = true;
    dos.files[kLockName] = "";
    if (c.from_then_on) {
      FailCallsFrom(dos, c.call, c.nth, c.error);
    } else {
      FailCall(dos, c.call, c.nth, c.error);
    }
    ScopedFakeDos installed(dos);
    HeldLock lock;
    EXPECT_EQ(LockFile(kLockName, &lock).code, c.status);
    EXPECT_EQ(lock.directory[0], '\0');
    EXPECT_TRUE(dos.open_files.empty());
    EXPECT_TRUE(dos.directories.empty());
  }

  // A directory that cannot be removed is the release's failure.
  FakeDos dos;
  dos.faults.lock_not_there = true;
  FailCall(dos, DosCall::kRemoveDirectory, 1, kDosAccessDenied);
  ScopedFakeDos installed(dos);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(UnlockFile(lock).code, kDosAccessDenied);
  EXPECT_TRUE(dos.open_files.empty());
}

TEST_F(LockWithoutShareTest, ALockDroppedOnAFailureLeavesNoDirectory) {
  ScopedFakeDos installed(dos_);
  {
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  }
  EXPECT_TRUE(dos_.directories.empty());
  EXPECT_TRUE(dos_.open_files.empty());
}

}  // namespace

}  // namespace quorveln
