#pragma once
// A DOS services table that passes every call to the native one, counts the calls, and makes
// one chosen call fail: the way to prove what a run does when any single file operation fails.

#include <cstdint>

enum class FaultKind : uint8_t {
  kAny,
  kOpen,
  kCreate,
  kSeek,
  kRead,
  kWrite,
  kClose,
  kLock,
  kRename,
  kRemove,
  kCommit
};

struct FaultPlan {
  FaultKind kind = FaultKind::kAny;
  int nth = 0;         // the nth call of the kind fails; 0: none does
  uint16_t error = 5;  // the DOS error code it gives
  bool short_write =
      false;  // a failing write moves half its bytes and reports no error (full disk)
};

/// Makes the counting, failing table the one in force.
void InstallFaultInjection(const FaultPlan& plan);
/// Calls of the plan's kind seen since the table was installed.
int FaultInjectionCalls();
/// True once the chosen call has been failed.
bool FaultInjected();
