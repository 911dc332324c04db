// A Linux run that holds the host's lock in another process, and stops: killed, its region lock
// goes with it, so the next Linux run takes the directory it left over at once; suspended, it
// keeps both, and a waiting run ends with the lock violation once its bounded wait is over. The
// waiting run's clock moves on a second at each idle call, so the four-minute wait takes no
// time.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dosfile/lock_file.h"
#include "platform/clock.h"
#include "platform/dos_services.h"
#include "testing/fake_dos.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

ScopedFixedClock* g_waiting_clock = nullptr;
int g_idles = 0;

void IdleASecond() {
  ++g_idles;
  AdvanceClock(*g_waiting_clock, 1);
}

// The native calls, with a clock of the test's own that each idle call moves on.
DosCalls NativeCallsOnATestClock() {
  DosCalls calls = NativeDosCalls();
  calls.idle = IdleASecond;
  return calls;
}

// Starts a process that takes the lock, tells the parent through a pipe, and then `stop`s
// itself. Returns its id once it holds the lock.
pid_t HolderThatStops(int stop) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    HeldLock lock;
    char held = LockFile(kHostLockName, &lock).failed() ? 'n' : 'y';
    (void)!write(ready[1], &held, 1);
    raise(stop);
    _exit(0);
  }
  char held = 0;
  EXPECT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  close(ready[0]);
  close(ready[1]);
  return holder;
}

TEST(LockHoldersTest, AKilledHolderCostsTheNextRunNothing) {
  ScopedTempDir temp;
  pid_t holder = HolderThatStops(SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(FileExists("QUORVELN.LCD/STAMP"));

  ScopedFixedClock clock({2026, 3, 2, 1}, {10, 0, 0});
  g_waiting_clock = &clock;
  g_idles = 0;
  DosCalls calls = NativeCallsOnATestClock();
  ScopedDosCalls installed(calls);
  HeldLock lock;
  ASSERT_EQ(LockFile(kHostLockName, &lock).code, 0);
  EXPECT_EQ(g_idles, 0);
  EXPECT_EQ(UnlockFile(lock).code, 0);
  EXPECT_FALSE(FileExists("QUORVELN.LCD"));
}

TEST(LockHoldersTest, ASuspendedHolderEndsTheWaitWithTheLockViolation) {
  ScopedTempDir temp;
  pid_t holder = HolderThatStops(SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
  ASSERT_TRUE(WIFSTOPPED(status));

  ScopedFixedClock clock({2026, 3, 2, 1}, {10, 0, 0});
  g_waiting_clock = &clock;
  g_idles = 0;
  uint32_t started = ClockSeconds();
  {
    DosCalls calls = NativeCallsOnATestClock();
    ScopedDosCalls installed(calls);
    HeldLock lock;
    EXPECT_EQ(LockFile(kHostLockName, &lock).code, kDosLockViolation);
  }
  EXPECT_EQ(ClockSeconds() - started, kLongestLockWaitSeconds + 1);
  // The holder's directory is its own still.
  EXPECT_TRUE(FileExists("QUORVELN.LCD/STAMP"));
  kill(holder, SIGKILL);
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
}

}  // namespace

}  // namespace quorveln
