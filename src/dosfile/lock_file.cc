#include "dosfile/lock_file.h"

#include <string>

#include "common/little_endian.h"
#include "platform/clock.h"

namespace quorveln {

namespace {

constexpr uint16_t kStampSize = 7;
constexpr size_t kStampHundredthsAt = 4;
constexpr size_t kStampKindAt = 5;
constexpr size_t kStampLetGoAt = 6;
constexpr char kDirectoryLetter = 'D';
constexpr char kGuardLetter = 'T';
constexpr std::string_view kStampFileName = "\\STAMP";
constexpr int kPathNotFoundTries = 3;
// Answers of 5 with no directory under the name, in a row, that tell a cause other than a holder:
// several, because a holder may let go between the refused make and the look.
constexpr int kNotThereTries = 10;
// Tries of the release's removals, with the idle call between them.
constexpr int kReleaseTries = 100;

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

bool WaitedTooLong(uint32_t started) {
  return SecondsApart(ClockSeconds(), started) > kLongestLockWaitSeconds;
}

struct Stamp {
  uint8_t bytes[kStampSize] = {};
};

bool SameStamp(const Stamp& a, const Stamp& b) {
  for (uint16_t i = 0; i < kStampSize; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

// The stamp is read and written through a handle of its own, opened at offset 0 and closed at
// once. DOSBox reads and writes through the host's buffered streams: a handle kept open may be
// given back bytes it read before, however it seeks, and what it wrote reaches the host's file
// only when it is closed, so another instance would see neither a new holder's stamp nor this
// run's. A stamp that is missing or short (its holder is writing it, or died first) reads as
// all zeros.
DosStatus ReadStamp(const char* stamp_name, Stamp* stamp) {
  *stamp = Stamp{};
  FileHandle reading;
  DosStatus opened = Dos().open(stamp_name, kOpenReadCompat, &reading.value);
  if (opened.code == kDosFileNotFound || opened.code == kDosPathNotFound) return {};
  if (opened.failed()) return opened;
  Stamp read_back;
  uint16_t done = 0;
  if (DosStatus read = Dos().read(reading.value, read_back.bytes, kStampSize, &done);
      read.failed()) {
    return read;
  }
  if (done == kStampSize) *stamp = read_back;
  return CloseFileHandle(reading);
}

DosStatus WriteStamp(const char* stamp_name, uint8_t kind, uint8_t let_go) {
  Stamp stamp;
  EncodeUint32Le(ClockSeconds(), stamp.bytes);
  stamp.bytes[kStampHundredthsAt] = static_cast<uint8_t>(GetTime().hundredths);
  stamp.bytes[kStampKindAt] = kind;
  stamp.bytes[kStampLetGoAt] = let_go;
  FileHandle stamping;
  DosStatus created = Dos().create(stamp_name, 0, &stamping.value);
  if (created.failed()) return created;
  uint16_t done = 0;
  if (DosStatus written = Dos().write(stamping.value, stamp.bytes, kStampSize, &done);
      written.failed()) {
    return written;
  }
  if (done != kStampSize) return {kDosDiskWrite};
  return CloseFileHandle(stamping);
}

// Removes the stamp, then the directory, trying again for a moment while either fails. A
// directory that stays is marked as let go, so that no node waits the stale-lock minute for it.
DosStatus LetGoOfDirectory(const HeldLock& lock) {
  DosStatus removed;
  for (int tries = 0; tries < kReleaseTries; ++tries) {
    removed = Dos().remove(lock.stamp);
    if (removed.code == kDosFileNotFound) removed = {};
    if (!removed.failed()) removed = Dos().remove_directory(lock.directory);
    if (!removed.failed()) return removed;
    Dos().idle();
  }
  (void)WriteStamp(lock.stamp, kNoRegionLock, 1);
  return removed;
}

// What a waiting run has seen of the lock's holder, by its own clock.
struct HolderSeen {
  uint8_t kind = kNoRegionLock;  // the waiting run's own region lock
  uint32_t started = 0;
  bool looked = false;
  uint32_t looked_at = 0;  // the clock at the last look
  Stamp stamp;
  uint32_t stamp_since = 0;  // the clock when the stamp was first read as it is now
  bool guard_busy = false;
  uint32_t guard_busy_since = 0;
  int not_there = 0;
};

// Under the guard, the stamp is read again: a run that took the lock over since this one read
// it has written its own. Sets `*taken` when the stamp is still the one judged gone and now this
// run's.
DosStatus TakeOverUnderGuard(const HeldLock& lock, const HolderSeen& seen, bool* taken) {
  Stamp stamp;
  if (DosStatus read = ReadStamp(lock.stamp, &stamp); read.failed()) return read;
  if (!SameStamp(stamp, seen.stamp)) return {};
  if (DosStatus written = WriteStamp(lock.stamp, seen.kind, 0); written.failed()) return written;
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

// Takes over a lock whose holder is gone, unless another run is doing so. A guard that stays made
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
  DosStatus took = TakeOverUnderGuard(lock, seen, taken);
  DosStatus unguarded = Dos().remove_directory(guard);
  if (took.failed()) return took;
  if (*taken && unguarded.failed()) {
    // The lock is this run's now, but the run ends on the failure: it lets go of it first.
    *taken = false;
    (void)LetGoOfDirectory(lock);
  }
  return unguarded;
}

// After a refused make: a 5 with no directory under the name, several times in a row, is a cause
// no holder's release will end (a file of that name among them). Once is not enough: a holder
// may let go between the make and the look, or while the look is under way.
DosStatus LookForDirectory(const char* directory, HolderSeen& seen) {
  DosPathReport there;
  (void)Dos().describe(directory, &there);
  if (there.finding == DosPathFinding::kFound && there.is_directory) {
    seen.not_there = 0;
    return {};
  }
  return {++seen.not_there < kNotThereTries ? uint16_t{0} : kDosAccessDenied};
}

// Looks at the holder's stamp, at most once a second, and takes the lock over when the holder
// is gone.
DosStatus LookAtHolder(HeldLock& lock, const char* guard, HolderSeen& seen, bool* taken) {
  uint32_t now = ClockSeconds();
  if (seen.looked && now == seen.looked_at) return {};
  Stamp stamp;
  if (DosStatus read = ReadStamp(lock.stamp, &stamp); read.failed()) return read;
  if (!seen.looked || !SameStamp(stamp, seen.stamp)) {
    seen.stamp = stamp;
    seen.stamp_since = now;
    seen.guard_busy = false;
  }
  seen.looked = true;
  seen.looked_at = now;
  bool own_kind = seen.kind != kNoRegionLock && stamp.bytes[kStampKindAt] == seen.kind;
  bool gone = own_kind || stamp.bytes[kStampLetGoAt] != 0 ||
              SecondsApart(now, seen.stamp_since) > kStaleLockSeconds;
  return gone ? TakeOver(lock, guard, now, seen, taken) : DosStatus{};
}

// A directory that cannot be made for a cause other than a holder (see the header, step 4).
DosStatus DirectoryRefused(HeldLock& lock, const HolderSeen& seen, DosStatus cause) {
  if (seen.kind == kNoRegionLock) return cause;
  lock.directory[0] = '\0';
  return {};
}

// Holds the lock by making its directory, waiting while another run holds it.
DosStatus LockByDirectory(HeldLock& lock, HolderSeen& seen) {
  char guard[kLockNameSize];
  CopyLockName(lock.directory, kGuardLetter, guard);
  for (;;) {
    DosStatus made = MakeLockDirectory(lock.directory);
    if (!made.failed()) {
      // The directory holds the lock; the stamp only tells a waiter sooner that a holder is
      // gone. One the disk cannot take whole (full, or past a file-size limit) is left out, and
      // a waiter waits the stale-lock minute should this run die.
      if (WriteStamp(lock.stamp, seen.kind, 0).failed()) (void)Dos().remove(lock.stamp);
      return {};
    }
    // 5 is what DOS answers for a name that exists: another run may hold the lock.
    if (made.code != kDosAccessDenied) return DirectoryRefused(lock, seen, made);
    if (DosStatus there = LookForDirectory(lock.directory, seen); there.failed()) {
      return DirectoryRefused(lock, seen, there);
    }
    bool taken = false;
    if (DosStatus looked = LookAtHolder(lock, guard, seen, &taken); looked.failed()) return looked;
    if (taken) return {};
    if (WaitedTooLong(seen.started)) return {kDosLockViolation};
    Dos().idle();
  }
}

// Takes the region lock, trying again while another run of this kind holds it. Sets `*kind` to
// the kind held, kNoRegionLock where the system has none.
DosStatus TakeRegionLock(DosHandle handle, uint32_t started, uint8_t* kind) {
  for (;;) {
    DosStatus locked = Dos().lock(handle);
    if (!locked.failed()) *kind = NativeRegionLockKind();
    if (locked.code == kDosInvalidFunction) return {};
    if (locked.code != kDosLockViolation) return locked;
    if (WaitedTooLong(started)) return locked;
    Dos().idle();
  }
}

}  // namespace

HeldLock::~HeldLock() {
  // Only a failure path gets here holding a lock, and that path reports its own failure.
  if (directory[0] != '\0') (void)LetGoOfDirectory(*this);
}

void LockDirectoryName(std::string_view name, char* out) {
  CopyLockName(name, kDirectoryLetter, out);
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
  HolderSeen seen;
  seen.started = ClockSeconds();
  if (DosStatus locked = TakeRegionLock(taking.value, seen.started, &seen.kind); locked.failed()) {
    return locked;
  }
  LockDirectoryName(name, lock->directory);
  size_t at = 0;
  for (const char* letter = lock->directory; *letter != '\0'; ++letter) lock->stamp[at++] = *letter;
  for (char letter : kStampFileName) lock->stamp[at++] = letter;
  lock->stamp[at] = '\0';
  lock->handle.value = ReleaseFileHandle(taking);
  DosStatus locked = LockByDirectory(*lock, seen);
  if (locked.failed()) {
    lock->directory[0] = '\0';
    (void)CloseFileHandle(lock->handle);
  }
  return locked;
}

DosStatus UnlockFile(HeldLock& lock) {
  // The directory goes before the region lock (see the header).
  DosStatus removed;
  if (lock.directory[0] != '\0') {
    removed = LetGoOfDirectory(lock);
    lock.directory[0] = '\0';
  }
  DosStatus closed = CloseFileHandle(lock.handle);
  return removed.failed() ? removed : closed;
}

}  // namespace quorveln
