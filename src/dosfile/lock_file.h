#pragma once
// Exclusive locks between the runs on a host's nodes. Nodes of one host directory may run on
// different systems at once (Linux processes, the Windows program, DOSBox instances, DOS with or
// without SHARE), and each system's region lock binds only runs of its own kind: Linux's flock
// and the record lock wine keeps for LockFileEx do not see each other, and DOSBox takes no host
// lock at all. So every run takes two locks, in this order:
//
// 1. The region lock on the lock file (QUORVELN.LCK), where the system has one. It is opened, or
//    created the first time, and never removed, because every run must lock the same file. It
//    queues the runs of one kind at no cost, and it is what lets a run tell that a holder of its
//    own kind is gone (step 3). The try does not wait: a busy lock is tried again, with the
//    multitasker's idle call between the tries, so that the wait is bounded like every other.
//    DOS without SHARE, and DOSBox, answer 1 (function not there): such a run has none.
// 2. The directory lock, which every system honours: a directory named as the lock file with the
//    last letter made D (QUORVELN.LCD). Making a directory fails when the name exists, and the
//    test and the making are one step on every DOS, on Linux and on Windows, and across DOSBox
//    instances on one host directory (the host's own mkdir). A creating open would not do:
//    DOSBox looks for the file and then creates it, two steps another instance can come between.
//    The holder then writes a stamp into a file of the directory (QUORVELN.LCD\STAMP):
//
//      offset 0, 4 bytes, little-endian: the holder's clock when it took the lock, seconds since
//                1 January 1980; offset 4, 1 byte: the hundredths of that second. Together they
//                name the holding: two holdings never leave the same stamp for long.
//      offset 5, 1 byte: the kind of region lock the holder holds (RegionLockKind, 0 for none).
//      offset 6, 1 byte: 1 when the holder has let go but could not remove the directory.
//
//    The stamp lives inside the directory, made new with each holding, because a lock file the
//    sysop has made read-only can still be opened and locked but not written.
// 3. A run that finds the directory there looks at the stamp, at most once a second, and takes
//    the lock over (below) when the holder is gone, which it knows in one of three ways:
//    - the stamp names the run's own kind of region lock, which the run now holds: a holder of
//      that kind would still hold it, so it ended (a killed Linux, Windows or DOS-with-SHARE run
//      costs the next run of its kind nothing);
//    - the stamp says its holder let go;
//    - the run has seen the same stamp, unchanged, for kStaleLockSeconds of its own clock. Only
//      the waiter's clock is read: the clocks of DOSBox instances, Linux and Windows are not one
//      clock (DOSBox's runs on emulated time and drifts), so a stamp is never compared with the
//      clock. A directory without a stamp (its holder died before writing one) reads as an empty
//      stamp and is waited out the same way.
//    A lock is taken over under a second directory (last letter T, QUORVELN.LCT) that only one
//    of the runs that judged the same stamp gone can make: the winner reads the stamp again under
//    it, and writes its own only if the stamp is still the one it judged, so a run that comes
//    late finds the stamp changed and waits on. A guard that stands, unchanged, for
//    kStaleLockSeconds was left by a run that died taking over, and is removed.
// 4. A directory that cannot be made for a cause other than "it exists" (a write-protected disk,
//    a directory that takes no new entries, a full disk, a file of that name) ends the taking at
//    once with that cause, for a run without a region lock. DOS and Linux answer several of
//    those causes with 5, as they answer a name that exists, so a 5 with no directory under the
//    name, several times over, is such a cause. A run that holds a region lock goes on with it
//    alone: no run without one can make the directory there either, and the run then meets the
//    disk where it writes, as it would without the lock (an error-log entry still fits into the
//    old log's last cluster on a full disk). A stamp the disk cannot take is left out for the
//    same reason; the directory still holds the lock.
// 5. A run that waits kLongestLockWaitSeconds of its own clock in all gives up with the lock
//    violation (33), whichever lock it waits for: a suspended holder stops no node for ever.
// 6. The release removes the stamp and the directory, and only then lets go of the region lock,
//    so that a run of its own kind never finds the directory of a holder that is still letting
//    go. A removal that fails is tried again for a moment (a Windows waiter may hold the stamp
//    open); a directory that stays is marked as let go in a new stamp, where one can be written,
//    so no node waits the stale-lock minute for it.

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

/// The longest a run holds a lock, with a wide margin: a stamp seen unchanged for this long is a
/// run that died. The slowest run the benchmarks show, a first run on a 16 MB log in DOSBox at
/// 3000 cycles, takes 1.4 s, nearly all of it the scan under the host's lock; a minute is forty
/// times that, leaves room for longer logs, and is the longest a node waits for a lock left
/// behind by a holder without a region lock.
inline constexpr uint32_t kStaleLockSeconds = 60;

/// A run that has waited this long without getting the lock (other runs keep taking it, or a
/// holder that never lets go) gives up with the lock violation.
inline constexpr uint32_t kLongestLockWaitSeconds = 4 * kStaleLockSeconds;

/// A DOS name of 8 and 3 letters with its NUL: the lock files' names and their directories'.
inline constexpr size_t kLockNameSize = 13;
/// The stamp's name: the directory's, a backslash and STAMP, with its NUL.
inline constexpr size_t kStampNameSize = kLockNameSize + 6;

/// A held lock; it is released when it goes out of scope.
struct HeldLock {
  HeldLock() = default;
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock();

  /// The lock file's handle, which holds the region lock where there is one.
  FileHandle handle;
  /// The directory that holds the lock and its stamp's name; empty when none is held.
  char directory[kLockNameSize] = {};
  char stamp[kStampNameSize] = {};
};

/// Puts the name of the directory that holds the lock on `name` into `out` (kLockNameSize
/// bytes): the lock file's name with its last letter made D.
void LockDirectoryName(std::string_view name, char* out);

/// Waits for the lock on `name` and holds it in `lock`. On failure, returns the DOS error of the
/// open, create, lock or directory call that failed (a refused directory fails only a run without
/// a region lock), or the lock violation (33) after kLongestLockWaitSeconds, and no lock is held.
DosStatus LockFile(std::string_view name, HeldLock* lock);

/// Releases the lock (does nothing if none is held) and returns the status of the directory's
/// removal or of the close, the first that failed.
DosStatus UnlockFile(HeldLock& lock);

/// The local time as seconds since 1 January 1980, from the platform's calendar and clock.
uint32_t ClockSeconds();

}  // namespace quorveln
