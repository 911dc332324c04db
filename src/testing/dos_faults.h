#pragma once
// Failing chosen DOS calls, for tests: one list of planned faults and one count of the calls
// made, used by the in-memory fake (fake_dos.h) and by the wrapper below, which passes every
// call on to another table (the native one in the fault sweep's program) unless a fault hits it.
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
};
inline constexpr int kDosCallKinds = 10;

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
};

/// The `nth` call of the kind fails with `error` and does nothing else (an open gives no
/// handle, a read or write moves 0 bytes).
void FailCall(DosFaults& faults, DosCall call, int nth, uint16_t error);
/// The `nth` call of the kind and every later one fail with `error`.
void FailCallsFrom(DosFaults& faults, DosCall call, int nth, uint16_t error);

/// Counts one call of the kind and gives the fault that hits it, or null.
const DosFault* CountCall(DosFaults& faults, DosCall call);

/// Makes a table in force for the span of a scope that counts every call in `faults` and fails
/// those it plans, passing the others on to `inner`; then puts back the table (and the faults,
/// when it was a faulty one) in force before it. A failed close closes the handle in `inner` all
/// the same, as a failing close leaves it on DOS. Both must outlive their use. One faulty table
/// serves at a time: `inner` is never a faulty table, whose faults this one would take over
/// (one DosFaults plans any number of faults).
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
