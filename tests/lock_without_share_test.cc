// The tally's update without SHARE, where a directory holds the host's lock: a power cut after
// any call of a run leaves at most that directory behind, and the next run takes it over once it
// has seen it unchanged for the stale-lock minute, and goes on from the count the disk kept.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dosfile/lock_file.h"
#include "platform/clock.h"
#include "tally/new_user_tally.h"
#include "testing/dos_faults.h"
#include "testing/fake_dos.h"
#include "testing/test_environment.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

constexpr uint16_t kMarch = 3;

std::string TallyBytes(uint16_t count) {
  return {static_cast<char>(count), 0, static_cast<char>(kMarch), 0};
}

std::string Call(bool new_user) {
  if (!new_user)
    return CrLfLines({"      * 8 Databits, no parity, 1 stop bit", "      * Logged off"});
  return CrLfLines({"      * 8 Databits, no parity, 1 stop bit",
                    "      * New user application completed", "      * Logged off"});
}

std::optional<std::string> StoredTally(const std::map<std::string, std::string>& files) {
  auto dat = files.find("QUORVELN.DAT");
  if (dat != files.end()) return dat->second;
  auto tmp = files.find("QUORVELN.TMP");
  if (tmp != files.end() && tmp->second.size() >= 4) return tmp->second.substr(0, 4);
  return std::nullopt;
}

TEST(LockWithoutShareRunTest, APowerCutAnywhereLeavesALockTheNextRunTakesOver) {
  ScopedEnvironment environment{EnvironmentMap{}};
  ScopedFixedClock clock({2026, kMarch, 2, 1}, {10, 0, 0});
  const std::map<std::string, std::string> at_start = {
      {"QUORVELN.DAT", TallyBytes(5)}, {"QUORVELN.LCK", ""}, {"ACTIVITY.001", Call(true)}};
  FakeDos clean;
  clean.files = at_start;
  clean.faults.lock_not_there = true;
  {
    ScopedFakeDos installed(clean);
    uint16_t count = 0;
    ASSERT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    ASSERT_EQ(count, 6);
  }
  ASSERT_GT(CountCalls(clean, DosCall::kMakeDirectory), 0);
  ASSERT_TRUE(clean.directories.empty());

  bool some_lock_left = false;
  for (size_t n = 1; n <= clean.log.size(); ++n) {
    SCOPED_TRACE("power cut after call " + std::to_string(n));
    FakeDos cut;
    cut.files = at_start;
    cut.faults.lock_not_there = true;
    cut.power_cut_after = static_cast<int>(n);
    {
      ScopedFakeDos installed(cut);
      uint16_t count = 0;
      ASSERT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    }
    std::optional<std::string> stored = StoredTally(cut.files_at_power_cut);
    ASSERT_TRUE(stored == TallyBytes(5) || stored == TallyBytes(6));
    some_lock_left = some_lock_left || !cut.directories_at_power_cut.empty();

    // The next run starts a while later, on a clock of its own.
    ScopedFixedClock later(clock.date, clock.time);
    AdvanceClock(later, 3600);
    uint32_t started = ClockSeconds();
    FakeDos next;
    next.files = cut.files_at_power_cut;
    next.directories = cut.directories_at_power_cut;
    next.files["ACTIVITY.001"] = Call(false);
    next.faults.lock_not_there = true;
    next.clock = &later;
    ScopedFakeDos installed(next);
    uint16_t count = 0;
    ASSERT_FALSE(UpdateNewUserTally("", NodeNumber(), &count).failed());
    EXPECT_EQ(TallyBytes(count), *stored);
    EXPECT_LE(ClockSeconds() - started, kStaleLockSeconds + 3);
    EXPECT_TRUE(next.directories.empty());
    EXPECT_EQ(next.files.count("QUORVELN.TMP"), 0u);
  }
  EXPECT_TRUE(some_lock_left);
}

}  // namespace

}  // namespace quorveln
