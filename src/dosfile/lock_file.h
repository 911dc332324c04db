#pragma once
// Exclusive locks between the runs on a host's nodes, taken on a lock file of the program's own.
// The file is opened, or created the first time, and never removed, because every run must lock
// the same file for the lock to work. A lock is released when its handle is closed, or when the
// process ends if a run never released it.
//
// DOS without SHARE, and DOSBox, answer the region lock with 1 (function not there). The lock is
// then held by a directory beside the lock file, named as it is with the last letter made D
// (QUORVELN.LCK: QUORVELN.LCD): making a directory fails when the name exists, and the test and
// the making are one step on every DOS and, as the host's own mkdir, across DOSBox instances on
// one host directory. A creating open (5Bh) would not do: DOSBox looks for the file and then
// creates it, two steps another instance can come between. Such a lock outlives a run that is
// killed, so its holder writes a stamp into the lock file:
//
//   offset 0, 4 bytes, little-endian: seconds since 1 January 1980, local time, when the holder
//   took the lock.
//
// A run that finds the directory there tries again, with the multitasker's idle call between the
// tries, and looks at the stamp once a second. A stamp that reads the same a second apart and is
// further than kStaleLockSeconds from the clock is a holder that died: the run takes the lock
// over by writing its own stamp, under a second directory (last letter T, QUORVELN.LCT) that
// only one of the runs that found the same stale stamp can make; the winner reads the stamp
// again under it, so a run that comes late finds the stamp changed and waits on. The stamp is
// read twice because a new holder writes its own a moment after it made the directory, and in
// that moment the stamp is the previous holder's, which may be old.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// The lock for the whole host: the tally update and the writing of the display files each hold
/// it, one after the other.
inline constexpr std::string_view kHostLockName = "QUORVELN.LCK";

/// The longest a run holds a lock, with a wide margin: a stamp further than this from the clock
/// is a run that died. The slowest run the benchmarks show, a first run on a 16 MB log in DOSBox
/// at 3000 cycles, takes 1.4 s, nearly all of it the scan under the host's lock; a minute is
/// forty times that, leaves room for longer logs and for clocks of DOSBox instances a few
/// seconds apart, and is the longest a node waits for a lock left behind.
inline constexpr uint32_t kStaleLockSeconds = 60;

/// A run that has waited this long without getting the lock (other runs keep taking it, or a
/// directory it cannot make) gives up with the lock violation.
inline constexpr uint32_t kLongestLockWaitSeconds = 4 * kStaleLockSeconds;

/// A DOS name of 8 and 3 letters with its NUL: the lock files' names and their directories'.
inline constexpr size_t kLockNameSize = 13;

/// A held lock; it is released when it goes out of scope.
struct HeldLock {
  HeldLock() = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();

  FileHandle handle;
  /// Without SHARE: the lock file's name, for reading and writing the stamp, and the directory that
  /// holds the lock; both empty when the region lock holds it.
  char name[kLockNameSize] = {};
  char directory[kLockNameSize] = {};
};

/// Waits for the lock on `name` and holds it in `lock`. On failure, returns the DOS error of the
/// open, create, lock or directory call that failed, or the lock violation (33) after
/// kLongestLockWaitSeconds, and no lock is held.
DosStatus LockFile(std::string_view name, HeldLock* lock);

/// Releases the lock (does nothing if none is held) and returns the status of the directory's
/// removal or of the close, the first that failed.
DosStatus UnlockFile(HeldLock& lock);

/// The local time as seconds since 1 January 1980, from the platform's calendar and clock.
uint32_t ClockSeconds();

}  // namespace quorveln
