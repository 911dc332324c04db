#pragma once
// Makes chosen DOS calls fail, for tests. It keeps a list of planned faults and a count of the
// calls made. The in-memory fake (fake_dos.h) uses it, and so does the wrapper below, which
// passes every call on to another table (the native one in the fault sweep's program) unless a
// fault applies to it.
//
//   DosFaults faults;
//   FailCall(faults, DosCall::kWrite, 2, 29);      // the second write fails with DOS error 29
//   ScopedFaultyDos installed(faults, NativeDosCalls());

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dos_services.h"

namespace quorveln {

/// The calls of the DOS table, by kind.
enum class DosCall : uint8_t {
  kOpen,
  kCreate,
  kSeek,
  kRead,
  kWrite,
  kClose,
  kLock,
  kRename,
  kRemove,
  kCommit,
  kDescribe,
  kOpenOwn,
  kDiskRoom,
  kMakeDirectory,
  kRemoveDirectory,
  kIdle,  // counted and logged; it cannot fail
};
inline constexpr int kDosCallKinds = 16;

struct DosFault {
  /// The kind of call counted; none: calls of every kind count.
  std::optional<DosCall> call;
  /// The counted call that fails: 1 for the first.
  int nth = 1;
  /// Every counted call from the nth on fails, not only the nth.
  bool from_then_on = false;
  /// The DOS error code the failing call gives.
  uint16_t error = 5;
  /// A failing write moves half its bytes and reports no error, as on a full disk.
  bool short_write = false;
};

struct DosFaults {
  std::vector<DosFault> planned;
  /// Calls made so far, by kind, and of all kinds together.
  int calls_made[kDosCallKinds] = {};
  int calls_in_all = 0;
  /// Whether some call has been failed.
  bool injected = false;
  /// Every lock answers 1 (function not there), as DOS and DOSBox do without SHARE.
  bool lock_not_there = false;
};

/// Makes the `nth` call of the kind fail with `error` and do nothing else (an open returns no
/// handle, a read or write moves 0 bytes).
void FailCall(DosFaults& faults, DosCall call, int nth, uint16_t error);
/// Makes the `nth` call of the kind and every later one fail with `error`.
void FailCallsFrom(DosFaults& faults, DosCall call, int nth, uint16_t error);

/// Counts one call of the kind and returns the fault that applies to it, or null.
const DosFault* CountCall(DosFaults& faults, DosCall call);

/// For the life of a scope, installs a table that counts every call in `faults`, fails the
/// planned ones and passes the rest on to `inner`; afterwards it restores the previous table
/// (and the previous faults, if it was a faulty table). A failed close still closes the handle
/// in `inner`, because a failed close on DOS leaves the handle closed. Both must outlive their
/// use. Only one faulty table can be installed at a time, so `inner` must not be a faulty table
/// (this one would take over its faults); one DosFaults can plan any number of faults.
struct ScopedFaultyDos {
  ScopedFaultyDos(DosFaults& faults, const DosCalls& inner);
  ~ScopedFaultyDos();
  ScopedFaultyDos(const ScopedFaultyDos&) = delete;
  ScopedFaultyDos& operator=(const ScopedFaultyDos&) = delete;

  DosFaults* previous_faults;
  const DosCalls* previous_inner;
  ScopedDosCalls installed;
};

}  // namespace quorveln
