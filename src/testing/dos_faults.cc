/*
 * Stands between the code under test and a real or fake DOS table and makes planned calls fail.
 * Each wrapper counts its call; all but the idle one then look for a fault, and without one the
 * call goes on to the inner table. The table's entries are plain functions with no object to carry
 * state, so the plan and the inner table are reached through two globals. ScopedFaultyDos sets
 * these for its lifetime and puts the former values back, so scopes must end in the reverse order
 * of their start.
 */
#include "testing/dos_faults.h"

#include <utility>

namespace quorveln {

namespace {

DosFaults* g_faults = nullptr;
const DosCalls* g_inner = nullptr;

// Every use adds to the counts, so a wrapper must ask once per call; a second look would shift the
// numbering of later faults.
const DosFault* Hit(DosCall call) { return CountCall(*g_faults, call); }

DosStatus FaultyOpen(const char* name, uint8_t mode, DosHandle* handle) {
  if (const DosFault* fault = Hit(DosCall::kOpen)) {
    *handle = kNoHandle;
    return {fault->error};
  }
  return g_inner->open(name, mode, handle);
}

DosStatus FaultyCreate(const char* name, uint8_t attribute, DosHandle* handle) {
  if (const DosFault* fault = Hit(DosCall::kCreate)) {
    *handle = kNoHandle;
    return {fault->error};
  }
  return g_inner->create(name, attribute, handle);
}

DosStatus FaultySeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                     FilePosition* position) {
  if (const DosFault* fault = Hit(DosCall::kSeek)) return {fault->error};
  return g_inner->seek(handle, origin, offset, position);
}

DosStatus FaultyRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  if (const DosFault* fault = Hit(DosCall::kRead)) {
    *done = 0;
    return {fault->error};
  }
  return g_inner->read(handle, buffer, count, done);
}

// A short write of 5 bytes passes 2 on, and the inner table sets the count and the status. A short
// write of 1 byte has a half of 0 and must stop here with nothing moved, because on DOS a write of
// 0 bytes cuts the file at the current position.
DosStatus FaultyWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  if (const DosFault* fault = Hit(DosCall::kWrite)) {
    *done = 0;
    if (!fault->short_write) return {fault->error};
    uint16_t half = static_cast<uint16_t>(count / 2);
    if (half == 0) return {};
    return g_inner->write(handle, buffer, half, done);
  }
  return g_inner->write(handle, buffer, count, done);
}

DosStatus FaultyClose(DosHandle handle) {
  if (const DosFault* fault = Hit(DosCall::kClose)) {
    // The planned error is returned, whatever the real close returned.
    (void)g_inner->close(handle);
    return {fault->error};
  }
  return g_inner->close(handle);
}

// A planned fault comes before lock_not_there, so its own error is the one returned. The call is
// counted in both cases.
DosStatus FaultyLock(DosHandle handle) {
  if (const DosFault* fault = Hit(DosCall::kLock)) return {fault->error};
  if (g_faults->lock_not_there) return {kDosInvalidFunction};
  return g_inner->lock(handle);
}

DosStatus FaultyRename(const char* from, const char* to) {
  if (const DosFault* fault = Hit(DosCall::kRename)) return {fault->error};
  return g_inner->rename(from, to);
}

DosStatus FaultyRemove(const char* name) {
  if (const DosFault* fault = Hit(DosCall::kRemove)) return {fault->error};
  return g_inner->remove(name);
}

DosStatus FaultyCommit(DosHandle handle) {
  if (const DosFault* fault = Hit(DosCall::kCommit)) return {fault->error};
  return g_inner->commit(handle);
}

// A failed describe answers as for a path whose opens fail with the planned error.
DosStatus FaultyDescribe(const char* name, DosPathReport* report) {
  if (const DosFault* fault = Hit(DosCall::kDescribe)) {
    *report = DosPathReport{};
    report->error = fault->error;
    return {fault->error};
  }
  return g_inner->describe(name, report);
}

DosStatus FaultyOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  if (const DosFault* fault = Hit(DosCall::kOpenOwn)) {
    *handle = kNoHandle;
    return {fault->error};
  }
  return g_inner->open_own(name, mode, create, handle);
}

DosStatus FaultyDiskRoom(DiskRoom* room) {
  if (const DosFault* fault = Hit(DosCall::kDiskRoom)) {
    *room = DiskRoom{};
    return {fault->error};
  }
  return g_inner->disk_room(room);
}

DosStatus FaultyMakeDirectory(const char* name) {
  if (const DosFault* fault = Hit(DosCall::kMakeDirectory)) return {fault->error};
  return g_inner->make_directory(name);
}

DosStatus FaultyRemoveDirectory(const char* name) {
  if (const DosFault* fault = Hit(DosCall::kRemoveDirectory)) return {fault->error};
  return g_inner->remove_directory(name);
}

// Counted only, so that a fault planned on every call skips it: it has nothing to fail.
void FaultyIdle() {
  // The total over all kinds stays as it is, so idle calls do not shift the nth of a fault planned
  // without a kind.
  ++g_faults->calls_made[static_cast<int>(DosCall::kIdle)];
  g_inner->idle();
}

// Filled by position, so the order must be that of the members of DosCalls. Close, lock and commit
// share one signature, and swapping them would still compile.
const DosCalls kFaultyCalls = {
    FaultyOpen,     FaultyCreate,  FaultySeek,     FaultyRead,          FaultyWrite,
    FaultyClose,    FaultyLock,    FaultyRename,   FaultyRemove,        FaultyCommit,
    FaultyDescribe, FaultyOpenOwn, FaultyDiskRoom, FaultyMakeDirectory, FaultyRemoveDirectory,
    FaultyIdle,
};

}  // namespace

// The nth call is counted from the start of `faults`, not from this request. After three writes, a
// fault planned for write 2 no longer fires, while FailCallsFrom with 2 fails the fourth.
void FailCall(DosFaults& faults, DosCall call, int nth, uint16_t error) {
  DosFault fault;
  fault.call = call;
  fault.nth = nth;
  fault.error = error;
  faults.planned.push_back(fault);
}

void FailCallsFrom(DosFaults& faults, DosCall call, int nth, uint16_t error) {
  FailCall(faults, call, nth, error);
  faults.planned.back().from_then_on = true;
}

// Both counts rise before the search, so failed calls are numbered too. The first planned fault
// that matches wins, whatever comes after it in the list. After two opens and a read, a first
// write is number 1 of its kind and 4 in all, so it meets a write fault with nth 1 or a fault
// without a kind with nth 4. The pointer leads into `planned`, so adding a fault can invalidate
// it.
const DosFault* CountCall(DosFaults& faults, DosCall call) {
  int of_kind = ++faults.calls_made[static_cast<int>(call)];
  int in_all = ++faults.calls_in_all;
  for (const DosFault& fault : faults.planned) {
    if (fault.call && *fault.call != call) continue;
    int n = fault.call ? of_kind : in_all;
    if (n == fault.nth || (fault.from_then_on && n > fault.nth)) {
      faults.injected = true;
      return &fault;
    }
  }
  return nullptr;
}

// The members are initialised in the order they are declared, so both globals are set before the
// table that reads them is installed.
ScopedFaultyDos::ScopedFaultyDos(DosFaults& faults, const DosCalls& inner)
    : previous_faults(std::exchange(g_faults, &faults)),
      previous_inner(std::exchange(g_inner, &inner)),
      installed(kFaultyCalls) {}

ScopedFaultyDos::~ScopedFaultyDos() {
  g_faults = previous_faults;
  g_inner = previous_inner;
}

}  // namespace quorveln
