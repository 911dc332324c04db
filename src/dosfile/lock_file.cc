#include "dosfile/lock_file.h"

#include <string>

#include "common/little_endian.h"
#include "platform/clock.h"

namespace quorveln {

namespace {

constexpr uint16_t kStampSize = 4;
constexpr char kDirectoryLetter = 'D';
constexpr char kGuardLetter = 'T';
constexpr int kPathNotFoundTries = 3;

constexpr uint32_t kSecondsADay = uint32_t{24} * 60 * 60;
constexpr uint16_t kEpochYear = 1980;
// Days before each month in a year that is not a leap year.
constexpr uint16_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeapYear(uint32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Leap days in the years from 1 to `year`, inclusive.
uint32_t LeapDaysThrough(uint32_t year) { return year / 4 - year / 100 + year / 400; }

uint32_t DaysSinceEpoch(const CalendarDate& date) {
  uint32_t year = date.year < kEpochYear ? kEpochYear : date.year;
  uint32_t month = date.month >= 1 && date.month <= 12 ? date.month : 1;
  uint32_t days = (year - kEpochYear) * 365 + LeapDaysThrough(year - 1) -
                  LeapDaysThrough(kEpochYear - 1) + kDaysBeforeMonth[month - 1];
  if (month > 2 && IsLeapYear(year)) ++days;
  return days + (date.day > 0 ? date.day - 1 : 0);
}

// Copies `name` into `out`, with its last letter made `letter` unless that is 0.
void CopyLockName(std::string_view name, char letter, char* out) {
  size_t length = name.size() < kLockNameSize ? name.size() : kLockNameSize - 1;
  for (size_t i = 0; i < length; ++i) out[i] = name[i];
  if (letter != 0 && length > 0) out[length - 1] = letter;
  out[length] = '\0';
}

// The distance between two readings of the clock, whichever is later.
uint32_t SecondsApart(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// The stamp is read and written through a handle of its own, opened at offset 0 and closed at
// once. DOSBox reads and writes through the host's buffered streams: a handle kept open may be
// given back bytes it read before, however it seeks, and what it wrote reaches the host's file
// only when it is closed, so another instance would see neither a new holder's stamp nor this
// run's.
DosStatus ReadStamp(const char* lock_name, uint32_t* stamp) {
  *stamp = 0;
  FileHandle reading;
  DosStatus opened = Dos().open(lock_name, kOpenReadCompat, &reading.value);
  if (opened.failed()) return opened;
  uint8_t bytes[kStampSize] = {};
  uint16_t done = 0;
  if (DosStatus read = Dos().read(reading.value, bytes, kStampSize, &done); read.failed()) {
    return read;
  }
  // A lock file that holds no whole stamp (a new one) tells of no holder: its stamp is 0, as old
  // as a stamp can be.
  if (done == kStampSize) *stamp = DecodeUint32Le(bytes);
  return CloseFileHandle(reading);
}

DosStatus WriteStamp(const char* lock_name) {
  uint8_t bytes[kStampSize];
  EncodeUint32Le(ClockSeconds(), bytes);
  FileHandle stamping;
  DosStatus opened = Dos().open(lock_name, kOpenReadWriteCompat, &stamping.value);
  if (opened.failed()) return opened;
  uint16_t done = 0;
  if (DosStatus written = Dos().write(stamping.value, bytes, kStampSize, &done); written.failed()) {
    return written;
  }
  if (done != kStampSize) return {kDosDiskWrite};
  return CloseFileHandle(stamping);
}

// What a waiting run has seen of the lock's holder.
struct HolderSeen {
  bool looked = false;
  uint32_t looked_at = 0;  // the clock at the last look
  uint32_t stamp = 0;
  uint32_t stamp_since = 0;  // the clock when the stamp was first read as it is now
  bool guard_busy = false;
  uint32_t guard_busy_since = 0;
};

// Under the guard, the stamp is read again: a run that took the lock over since this one read
// it has written its own. Sets `*taken` when the stamp is still the stale one and now this
// run's.
DosStatus TakeOverUnderGuard(const HeldLock& lock, uint32_t stale_stamp, bool* taken) {
  uint32_t stamp = 0;
  if (DosStatus read = ReadStamp(lock.name, &stamp); read.failed()) return read;
  if (stamp != stale_stamp) return {};
  if (DosStatus written = WriteStamp(lock.name); written.failed()) return written;
  *taken = true;
  return {};
}

// DOSBox answers a directory that exists with 3 (path not found), not 5, when the directory is
// removed between its failed mkdir and its test for what failed; then the next try answers
// otherwise. A path that is really missing answers 3 every time.
DosStatus MakeLockDirectory(const char* name) {
  DosStatus made;
  for (int tries = 0; tries < kPathNotFoundTries; ++tries) {
    made = Dos().make_directory(name);
    if (made.code != kDosPathNotFound) break;
  }
  return made;
}

// Takes over a lock whose holder died, unless another run is doing so. A guard that stays made
// for longer than a lock is ever held, while the stamp stays the same, was left by a run that
// died taking the lock over; it is removed, and the next look tries again.
DosStatus TakeOver(HeldLock& lock, const char* guard, uint32_t now, HolderSeen& seen, bool* taken) {
  DosStatus guarded = MakeLockDirectory(guard);
  if (guarded.code == kDosAccessDenied) {
    if (!seen.guard_busy) {
      seen.guard_busy = true;
      seen.guard_busy_since = now;
    } else if (SecondsApart(now, seen.guard_busy_since) > kStaleLockSeconds) {
      seen.guard_busy = false;
      (void)Dos().remove_directory(guard);
    }
    return {};
  }
  if (guarded.failed()) return guarded;
  DosStatus took = TakeOverUnderGuard(lock, seen.stamp, taken);
  DosStatus unguarded = Dos().remove_directory(guard);
  if (took.failed()) return took;
  if (*taken && unguarded.failed()) {
    // The lock is this run's now, but the run ends on the failure: it lets go of it first.
    *taken = false;
    (void)Dos().remove_directory(lock.directory);
  }
  return unguarded;
}

// Looks at the holder's stamp, at most once a second, and takes the lock over when the holder
// died.
DosStatus LookAtHolder(HeldLock& lock, const char* guard, HolderSeen& seen, bool* taken) {
  uint32_t now = ClockSeconds();
  if (seen.looked && now == seen.looked_at) return {};
  uint32_t stamp = 0;
  if (DosStatus read = ReadStamp(lock.name, &stamp); read.failed()) return read;
  bool first_look = !seen.looked;
  seen.looked = true;
  seen.looked_at = now;
  if (first_look || stamp != seen.stamp) {
    seen.stamp = stamp;
    seen.stamp_since = now;
    seen.guard_busy = false;
    return {};
  }
  // Two seconds on the clock are at least one whole second.
  if (SecondsApart(now, seen.stamp_since) < 2) return {};
  if (SecondsApart(now, stamp) <= kStaleLockSeconds) return {};
  return TakeOver(lock, guard, now, seen, taken);
}

// Holds the lock by making its directory, waiting while another run holds it.
DosStatus LockByDirectory(HeldLock& lock) {
  char guard[kLockNameSize];
  CopyLockName(lock.directory, kGuardLetter, guard);
  uint32_t started = ClockSeconds();
  HolderSeen seen;
  for (;;) {
    DosStatus made = MakeLockDirectory(lock.directory);
    if (!made.failed()) {
      DosStatus stamped = WriteStamp(lock.name);
      if (stamped.failed()) (void)Dos().remove_directory(lock.directory);
      return stamped;
    }
    // 5 is what DOS answers for a name that exists: another run holds the lock.
    if (made.code != kDosAccessDenied) return made;
    bool taken = false;
    if (DosStatus looked = LookAtHolder(lock, guard, seen, &taken); looked.failed()) return looked;
    if (taken) return {};
    if (SecondsApart(ClockSeconds(), started) > kLongestLockWaitSeconds) {
      return {kDosLockViolation};
    }
    Dos().idle();
  }
}

// Without the region lock the lock file's handle is held as the region lock's would be; the
// stamps go through handles of their own (ReadStamp, WriteStamp).
DosStatus LockWithoutRegionLock(std::string_view name, FileHandle& taking, HeldLock* lock) {
  CopyLockName(name, 0, lock->name);
  CopyLockName(name, kDirectoryLetter, lock->directory);
  lock->handle.value = ReleaseFileHandle(taking);
  DosStatus locked = LockByDirectory(*lock);
  if (locked.failed()) {
    lock->directory[0] = '\0';
    (void)CloseFileHandle(lock->handle);
  }
  return locked;
}

}  // namespace

HeldLock::~HeldLock() {
  // Only a failure path gets here holding a lock, and that path reports its own failure.
  if (directory[0] != '\0') (void)Dos().remove_directory(directory);
}

uint32_t ClockSeconds() {
  // Read around the time, so that a day that ends in between is not mixed with the next's time.
  CalendarDate date = GetDate();
  ClockTime time = GetTime();
  CalendarDate after = GetDate();
  if (after.day != date.day) {
    date = after;
    time = GetTime();
  }
  return DaysSinceEpoch(date) * kSecondsADay + time.hour * uint32_t{3600} +
         time.minute * uint32_t{60} + time.second;
}

DosStatus LockFile(std::string_view name, HeldLock* lock) {
  std::string dos_name(name);
  // A lock file that opens but cannot be locked is closed again when this goes out of scope.
  FileHandle taking;
  DosStatus opened = Dos().open(dos_name.c_str(), kAccessRead, &taking.value);
  if (opened.code == kDosFileNotFound) opened = Dos().create(dos_name.c_str(), 0, &taking.value);
  if (opened.failed()) return opened;
  DosStatus locked = Dos().lock(taking.value);
  if (locked.code == kDosInvalidFunction) return LockWithoutRegionLock(name, taking, lock);
  if (locked.failed()) return locked;
  lock->handle.value = ReleaseFileHandle(taking);
  return {};
}

DosStatus UnlockFile(HeldLock& lock) {
  DosStatus removed;
  if (lock.directory[0] != '\0') {
    removed = Dos().remove_directory(lock.directory);
    lock.directory[0] = '\0';
  }
  DosStatus closed = CloseFileHandle(lock.handle);
  return removed.failed() ? removed : closed;
}

}  // namespace quorveln
