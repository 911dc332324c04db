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
const std::string kStampName = "QUORVELN.LCD\\STAMP";
const std::string kGuardDirectory = "QUORVELN.LCT";
// A region lock that this system's runs do not hold.
const uint8_t kOtherKind =
    NativeRegionLockKind() == kWindowsRegionLock ? kFlockRegionLock : kWindowsRegionLock;

std::string StampBytes(uint32_t seconds, uint8_t kind, uint8_t let_go = 0, uint8_t hundredths = 0) {
  return {static_cast<char>(seconds & 0xFF),
          static_cast<char>((seconds >> 8) & 0xFF),
          static_cast<char>((seconds >> 16) & 0xFF),
          static_cast<char>(seconds >> 24),
          static_cast<char>(hundredths),
          static_cast<char>(kind),
          static_cast<char>(let_go)};
}

// A host directory where, as in DOSBox, a handle reads what the file held when it was opened,
// and each idle call moves the clock on by one second.
class LockFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_.reads_as_opened = true;
    dos_.clock = &clock_;
  }

  // A lock held by another run that left `stamp`.
  void HeldElsewhere(const std::string& stamp) {
    dos_.files[kLockName] = "";
    dos_.directories.insert(kLockDirectory);
    dos_.files[kStampName] = stamp;
  }

  int Idles() const { return CountCalls(dos_, DosCall::kIdle); }

  ScopedFixedClock clock_{{2026, 3, 2, 1}, {10, 0, 0, 42}};
  FakeDos dos_;
};

// With a region lock (SHARE, Linux, Windows) and without one (DOS without SHARE, DOSBox).
TEST_F(LockFileTest, EveryRunHoldsTheDirectoryAfterItsRegionLock) {
  for (bool region_lock : {true, false}) {
    SCOPED_TRACE(region_lock ? "region lock" : "none");
    FakeDos dos;
    dos.faults.lock_not_there = !region_lock;
    ScopedFakeDos installed(dos);
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    EXPECT_EQ(dos.directories, (std::set<std::string>{kLockDirectory}));
    uint8_t kind = region_lock ? NativeRegionLockKind() : kNoRegionLock;
    EXPECT_EQ(dos.files[kStampName], StampBytes(ClockSeconds(), kind, 0, 42));
    // The lock file is never written: a sysop may have made it read-only.
    EXPECT_EQ(dos.files[kLockName], "");
    // Only the lock file's handle stays open; the stamp's was closed at once, so that another
    // DOSBox instance reads it.
    EXPECT_EQ(dos.open_files.size(), 1u);
    EXPECT_EQ(UnlockFile(lock).code, 0);
    EXPECT_TRUE(dos.directories.empty());
    EXPECT_EQ(dos.files.count(kStampName), 0u);
    EXPECT_TRUE(dos.open_files.empty());
    // The region lock goes last, once the directory is gone.
    EXPECT_EQ(dos.log.back().call, DosCall::kClose);
    EXPECT_EQ(dos.log[dos.log.size() - 2].call, DosCall::kRemoveDirectory);
  }
}

TEST_F(LockFileTest, ClockSecondsCountFrom1980) {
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
TEST_F(LockFileTest, APathNotFoundThatDoesNotLastIsTriedAgain) {
  FailCall(dos_, DosCall::kMakeDirectory, 1, kDosPathNotFound);
  FailCall(dos_, DosCall::kMakeDirectory, 2, kDosPathNotFound);
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(CountCalls(dos_, DosCall::kMakeDirectory), 3);
  EXPECT_EQ(Idles(), 0);
}

TEST_F(LockFileTest, AWaitingRunTakesTheLockWhenItsHolderLetsGo) {
  HeldElsewhere(StampBytes(ClockSeconds(), kOtherKind));
  // The holder ends its run on the third idle call of the waiting one.
  dos_.after_call = [&](const DosCallRecord& record) {
    if (record.call == DosCall::kIdle && Idles() == 3) {
      dos_.files.erase(kStampName);
      dos_.directories.erase(kLockDirectory);
    }
  };
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  EXPECT_EQ(Idles(), 3);
  EXPECT_EQ(dos_.files[kStampName], StampBytes(ClockSeconds(), NativeRegionLockKind(), 0, 42));
  EXPECT_EQ(CountCalls(dos_, DosCall::kMakeDirectory), 4);  // no guard was made
}

// Each idle call moves the clock on by one second. Only the waiter's own clock tells a stale
// stamp: the time in it is never compared with the clock.
TEST_F(LockFileTest, AHolderThatIsGoneIsToldWithoutComparingClocks) {
  constexpr uint32_t kMinute = kStaleLockSeconds;
  const uint8_t own = NativeRegionLockKind();
  const struct {
    const char* name;
    bool region_lock;
    bool stamped;
    int32_t age;  // of the stamp's time, by the waiter's clock
    uint8_t kind;
    uint8_t let_go;
    uint32_t least_wait;
  } cases[] = {
      // The waiter holds the region lock such a holder would hold.
      {"own kind", true, true, 0, own, 0, 0},
      {"own kind, not held by the waiter", false, true, 0, own, 0, kMinute},
      {"let go", true, true, 0, kNoRegionLock, 1, 0},
      {"another kind", true, true, 0, kOtherKind, 0, kMinute},
      {"no region lock", false, true, 0, kNoRegionLock, 0, kMinute},
      // A holder killed before it wrote its stamp.
      {"no stamp", true, false, 0, 0, 0, kMinute},
      // A clock far behind or ahead of the waiter's (a DOSBox instance's drifts) changes nothing.
      {"an hour ahead", false, true, -3600, kNoRegionLock, 0, kMinute},
      {"a day behind", false, true, 86400, kNoRegionLock, 0, kMinute},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDos dos;
    dos.faults.lock_not_there = !c.region_lock;
    ScopedFixedClock clock({2026, 3, 2, 1}, {10, 0, 0});
    dos.clock = &clock;
    uint32_t started = ClockSeconds();
    dos.directories.insert(kLockDirectory);
    if (c.stamped) dos.files[kStampName] = StampBytes(started - c.age, c.kind, c.let_go);
    ScopedFakeDos installed(dos);
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    uint32_t waited = ClockSeconds() - started;
    EXPECT_GE(waited, c.least_wait);
    EXPECT_LE(waited, c.least_wait == 0 ? 0 : c.least_wait + 1);
    uint8_t kind = c.region_lock ? NativeRegionLockKind() : kNoRegionLock;
    EXPECT_EQ(dos.files[kStampName], StampBytes(ClockSeconds(), kind));
    // Taken over under the guard, which is gone again; the lock's directory stays, now ours.
    EXPECT_EQ(CountCalls(dos, DosCall::kRemoveDirectory), 1);
    EXPECT_EQ(dos.directories, (std::set<std::string>{kLockDirectory}));
    EXPECT_EQ(UnlockFile(lock).code, 0);
    EXPECT_TRUE(dos.directories.empty());
  }
}

TEST_F(LockFileTest, AGuardLeftByARunThatDiedTakingOverIsRemoved) {
  dos_.faults.lock_not_there = true;
  HeldElsewhere(StampBytes(ClockSeconds(), kNoRegionLock, 1));
  dos_.directories.insert(kGuardDirectory);
  uint32_t started = ClockSeconds();
  ScopedFakeDos installed(dos_);
  HeldLock lock;
  ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
  uint32_t waited = ClockSeconds() - started;
  EXPECT_GT(waited, kStaleLockSeconds);
  EXPECT_LT(waited, kStaleLockSeconds + 5);
  EXPECT_EQ(dos_.files[kStampName], StampBytes(ClockSeconds(), kNoRegionLock, 0, 42));
  EXPECT_EQ(dos_.directories, (std::set<std::string>{kLockDirectory}));
}

// Two runs find the same stamp of a holder that let go. The second takes the lock over while the
// first is about to make the guard; the first then finds the stamp changed and waits for the
// second to let go.
TEST_F(LockFileTest, TwoRunsThatFindTheSameHolderGoneDoNotBothTakeIt) {
  HeldElsewhere(StampBytes(ClockSeconds(), kOtherKind, 1));
  HeldLock second;
  bool second_ran = false;
  bool second_holds = false;
  bool second_released = false;
  int first_stamp_writes_while_second_held = 0;
  dos_.after_call = [&](const DosCallRecord& record) {
    if (second_holds && !second_released && record.call == DosCall::kWrite) {
      ++first_stamp_writes_while_second_held;
    }
    // The first run's look that finds the holder gone: the guard it would make comes next.
    bool first_decides = record.call == DosCall::kRead && CountCalls(dos_, DosCall::kRead) == 1;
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

TEST_F(LockFileTest, ARunThatNeverGetsTheLockGivesUpAfterABoundedWait) {
  for (bool region_busy : {true, false}) {
    SCOPED_TRACE(region_busy ? "region lock held" : "directory held");
    FakeDos dos;
    ScopedFixedClock clock({2026, 3, 2, 1}, {10, 0, 0});
    dos.clock = &clock;
    dos.files[kLockName] = "";
    dos.directories.insert(kLockDirectory);
    if (region_busy) FailCallsFrom(dos, DosCall::kLock, 1, kDosLockViolation);
    // Other runs keep taking the lock: the stamp changes every second.
    dos.after_call = [&](const DosCallRecord& record) {
      if (record.call == DosCall::kIdle) dos.files[kStampName] = StampBytes(ClockSeconds(), 0);
    };
    uint32_t started = ClockSeconds();
    ScopedFakeDos installed(dos);
    HeldLock lock;
    EXPECT_EQ(LockFile(kLockName, &lock).code, kDosLockViolation);
    EXPECT_EQ(ClockSeconds() - started, kLongestLockWaitSeconds + 1);
    EXPECT_EQ(CountCalls(dos, DosCall::kMakeDirectory) == 0, region_busy);
    EXPECT_TRUE(dos.open_files.empty());
    EXPECT_EQ(dos.directories, (std::set<std::string>{kLockDirectory}));
  }
}

// A failure of any call the lock makes ends the taking at once with that call's error, and
// leaves neither a handle open nor a directory of ours behind. A directory refused for a cause
// other than a holder ends only a run without a region lock: one with a region lock goes on with
// it alone. A stamp the disk cannot take is left out, and the directory holds the lock.
TEST_F(LockFileTest, AFailedCallEndsTheTakingAtOnceAndLeavesNothingHeld) {
  enum class Outcome { kFails, kRegionLockAlone, kNoStamp };
  const struct {
    const char* name;
    DosCall call;
    uint16_t error;
    uint16_t status;
    Outcome with_region_lock;
    bool from_then_on = false;
    bool short_write = false;
  } cases[] = {
      {"lock file", DosCall::kOpen, kDosAccessDenied, kDosAccessDenied, Outcome::kFails},
      {"directory in a missing path", DosCall::kMakeDirectory, kDosPathNotFound, kDosPathNotFound,
       Outcome::kRegionLockAlone, true},
      // A write-protected disk, or a directory that takes no new entries: 5 with nothing there.
      {"directory refused", DosCall::kMakeDirectory, kDosAccessDenied, kDosAccessDenied,
       Outcome::kRegionLockAlone, true},
      {"directory on a failing disk", DosCall::kMakeDirectory, kDosWriteFault, kDosWriteFault,
       Outcome::kRegionLockAlone},
      {"stamp made", DosCall::kCreate, kDosAccessDenied, 0, Outcome::kNoStamp},
      {"stamp written", DosCall::kWrite, kDosWriteFault, 0, Outcome::kNoStamp},
      {"stamp on a full disk", DosCall::kWrite, 0, 0, Outcome::kNoStamp, false, true},
  };
  for (const auto& c : cases) {
    for (bool region_lock : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (region_lock ? ", region lock" : ", none"));
      FakeDos dos;
      dos.files[kLockName] = "";
      dos.faults.lock_not_there = !region_lock;
      if (c.short_write) {
        dos.disk_free = 0;
      } else if (c.from_then_on) {
        FailCallsFrom(dos, c.call, 1, c.error);
      } else {
        FailCall(dos, c.call, 1, c.error);
      }
      ScopedFakeDos installed(dos);
      HeldLock lock;
      Outcome outcome = region_lock || c.with_region_lock == Outcome::kNoStamp ? c.with_region_lock
                                                                               : Outcome::kFails;
      EXPECT_EQ(LockFile(kLockName, &lock).code, outcome == Outcome::kFails ? c.status : 0);
      EXPECT_LE(CountCalls(dos, DosCall::kIdle), 10);
      EXPECT_EQ(dos.files.count(kStampName), 0u);
      EXPECT_EQ(lock.directory[0] != '\0', outcome == Outcome::kNoStamp);
      EXPECT_EQ(dos.open_files.empty(), outcome == Outcome::kFails);
      EXPECT_EQ(dos.directories.empty(), outcome != Outcome::kNoStamp);
      dos.faults = DosFaults{};
      EXPECT_EQ(UnlockFile(lock).code, 0);
      EXPECT_TRUE(dos.open_files.empty());
      EXPECT_TRUE(dos.directories.empty());
    }
  }

  // A file under the directory's name never goes: the taking ends after a few looks too, or
  // goes on with the region lock alone.
  for (bool region_lock : {false, true}) {
    SCOPED_TRACE(region_lock ? "region lock" : "none");
    FakeDos dos;
    dos.files["QUORVELN.LCD"] = "";
    dos.faults.lock_not_there = !region_lock;
    ScopedFakeDos installed(dos);
    HeldLock lock;
    EXPECT_EQ(LockFile(kLockName, &lock).code, region_lock ? 0 : kDosAccessDenied);
    EXPECT_LT(CountCalls(dos, DosCall::kIdle), 10);
    EXPECT_EQ(UnlockFile(lock).code, 0);
    EXPECT_EQ(dos.files.count("QUORVELN.LCD"), 1u);
  }
}

TEST_F(LockFileTest, ADirectoryThatCannotBeRemovedIsTriedAgainThenMarkedLetGo) {
  // Removed at the second try (a Windows waiter held the stamp open for a moment).
  {
    FakeDos dos;
    FailCall(dos, DosCall::kRemoveDirectory, 1, kDosAccessDenied);
    ScopedFakeDos installed(dos);
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    EXPECT_EQ(UnlockFile(lock).code, 0);
    EXPECT_TRUE(dos.directories.empty());
  }
  // Never removed: the release fails, and the stamp tells the next run the holder let go.
  ScopedFakeDos installed(dos_);
  {
    FailCallsFrom(dos_, DosCall::kRemoveDirectory, 1, kDosAccessDenied);
    HeldLock lock;
    ASSERT_EQ(LockFile(kLockName, &lock).code, 0);
    EXPECT_EQ(UnlockFile(lock).code, kDosAccessDenied);
    EXPECT_TRUE(dos_.open_files.empty());
    EXPECT_EQ(dos_.files[kStampName], StampBytes(ClockSeconds(), kNoRegionLock, 1, 42));
  }
  dos_.faults = DosFaults{};
  dos_.faults.lock_not_there = true;
  uint32_t started = ClockSeconds();
  HeldLock next;
  ASSERT_EQ(LockFile(kLockName, &next).code, 0);
  EXPECT_EQ(ClockSeconds(), started);
  EXPECT_EQ(UnlockFile(next).code, 0);
  EXPECT_TRUE(dos_.directories.empty());
}

TEST_F(LockFileTest, ALockDroppedOnAFailureLeavesNoDirectory) {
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
