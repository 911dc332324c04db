/*
 * Wraps the native DOS calls in a table that makes one chosen call fail, so that callers' error
 * paths can be exercised. Installing a plan resets the shared counters and routes the calls
 * through the wrappers here. Each wrapper but the version query first asks ShouldFail, then either
 * reports the planned error or passes its arguments on to the native call unchanged.
 */
#include "platform/fault_injection.h"

#include "platform/dos_services.h"

namespace {

FaultPlan g_plan;
int g_calls = 0;
bool g_injected = false;

// Counts a call of `kind` and tells whether it is the one to fail.
bool ShouldFail(FaultKind kind) {
  // Calls of another kind are not counted, so `nth` is a position among the matching calls. With
  // kAny the kinds share one count: for open, read, write and nth 3, the write fails.
  if (g_plan.kind != FaultKind::kAny && g_plan.kind != kind) return false;
  ++g_calls;
  // With nth 0 nothing fails and the calls are only counted. The count runs on after the fault, so
  // later calls succeed again.
  if (g_plan.nth == 0 || g_calls != g_plan.nth) return false;
  g_injected = true;
  return true;
}

uint8_t GetVersion() { return NativeDosCalls().get_version(); }

uint16_t Open(const char* name, uint8_t mode, DosHandle* handle) {
  if (ShouldFail(FaultKind::kOpen)) {
    *handle = kNoHandle;
    return g_plan.error;
  }
  return NativeDosCalls().open(name, mode, handle);
}

uint16_t Create(const char* name, uint8_t attribute, DosHandle* handle) {
  if (ShouldFail(FaultKind::kCreate)) {
    *handle = kNoHandle;
    return g_plan.error;
  }
  return NativeDosCalls().create(name, attribute, handle);
}

uint16_t Seek(DosHandle handle, SeekOrigin origin, int32_t offset, uint32_t* position) {
  if (ShouldFail(FaultKind::kSeek)) return g_plan.error;
  return NativeDosCalls().seek(handle, origin, offset, position);
}

uint16_t Read(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  if (ShouldFail(FaultKind::kRead)) {
    *done = 0;
    return g_plan.error;
  }
  return NativeDosCalls().read(handle, buffer, count, done);
}

uint16_t Write(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  if (ShouldFail(FaultKind::kWrite)) {
    *done = 0;
    if (!g_plan.short_write) return g_plan.error;
    // A short write stores the first half and gives the native status: of 7 bytes, 3 are written.
    // A count of 1 halves to 0 and must return here with `*done` 0, because a DOS write of zero
    // bytes would truncate the file.
    uint16_t half = static_cast<uint16_t>(count / 2);
    if (half == 0) return 0;
    return NativeDosCalls().write(handle, buffer, half, done);
  }
  return NativeDosCalls().write(handle, buffer, count, done);
}

uint16_t Close(DosHandle handle) {
  if (ShouldFail(FaultKind::kClose)) {
    // The handle goes all the same, as a failing close leaves it on DOS.
    NativeDosCalls().close(handle);
    return g_plan.error;
  }
  return NativeDosCalls().close(handle);
}

uint16_t Lock(DosHandle handle) {
  if (ShouldFail(FaultKind::kLock)) return g_plan.error;
  return NativeDosCalls().lock(handle);
}

uint16_t Rename(const char* from, const char* to) {
  if (ShouldFail(FaultKind::kRename)) return g_plan.error;
  return NativeDosCalls().rename(from, to);
}

uint16_t Remove(const char* name) {
  if (ShouldFail(FaultKind::kRemove)) return g_plan.error;
  return NativeDosCalls().remove(name);
}

uint16_t Commit(DosHandle handle) {
  if (ShouldFail(FaultKind::kCommit)) return g_plan.error;
  return NativeDosCalls().commit(handle);
}

const DosCalls kFaultCalls = {GetVersion, Open, Create, Seek,   Read,  Write,
                              Close,      Lock, Rename, Remove, Commit};

}  // namespace

void InstallFaultInjection(const FaultPlan& plan) {
  g_plan = plan;
  g_calls = 0;
  g_injected = false;
  InstallDosCalls(kFaultCalls);
}

// Counts the matching calls since the last install, including the one that failed.
int FaultInjectionCalls() { return g_calls; }
bool FaultInjected() { return g_injected; }
