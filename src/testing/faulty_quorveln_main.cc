// quorveln with one DOS call made to fail, for the fault sweep (tests/fault_sweep_posix_test.cc).
//
// The plan comes from QUORVELN_FAULT, as words separated by spaces:
//   kind=open|create|seek|read|write|close|lock|rename|remove|commit|describe|own|room|mkdir|
//              rmdir|any   only calls of this kind are counted (own: open_own, room: disk_room,
//              mkdir: make_directory, rmdir: remove_directory)
//   noshare=1  every lock answers 1 (function not there), as DOS without SHARE does
//   nth=N      the Nth counted call fails (0 or absent: no call fails, the run only counts)
//   every=1    every counted call from the Nth on fails
//   error=E    the DOS error code the failing call returns
//   short=1    a failing write moves half its bytes and reports no error, as on a full disk
//   trace=PATH at the end of the program, every DOS call made is written to PATH, one line
//              each: the kind, a space, the DOS name the call worked on, and " !" after the
//              call that was made to fail
//
// The trace is written from an atexit handler, so it exists after a normal end, a logged failure
// and a run-time I/O error alike. A crash or a sanitizer report leaves no trace, which the sweep
// counts as a failure in itself.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "platform/environment.h"
#include "platform/program_end.h"
#include "run/run_sequence.h"
#include "testing/dos_faults.h"

namespace quorveln {

namespace {

struct KindName {
  std::optional<DosCall> kind;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {std::nullopt, "any"},
    {DosCall::kOpen, "open"},
    {DosCall::kCreate, "create"},
    {DosCall::kSeek, "seek"},
    {DosCall::kRead, "read"},
    {DosCall::kWrite, "write"},
    {DosCall::kClose, "close"},
    {DosCall::kLock, "lock"},
    {DosCall::kRename, "rename"},
    {DosCall::kRemove, "remove"},
    {DosCall::kCommit, "commit"},
    {DosCall::kDescribe, "describe"},
    {DosCall::kOpenOwn, "own"},
    {DosCall::kDiskRoom, "room"},
    {DosCall::kMakeDirectory, "mkdir"},
    {DosCall::kRemoveDirectory, "rmdir"},
};

DosFaults g_faults;
std::string g_trace_path;
std::vector<std::string> g_trace;
std::map<DosHandle, std::string> g_handle_names;
const DosCalls* g_faulty = nullptr;

bool ParseKind(const std::string& text, std::optional<DosCall>* kind) {
  for (const KindName& entry : kKindNames) {
    if (text == entry.name) {
      *kind = entry.kind;
      return true;
    }
  }
  return false;
}

// Reads the plan; returns false on an unknown word, so that a typo in a test cannot pass as a
// run without faults.
bool ParsePlan(const std::string& text, DosFault* plan) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    std::string key = word.substr(0, equals);
    std::string value = word.substr(equals + 1);
    if (key == "kind") {
      if (!ParseKind(value, &plan->call)) return false;
    } else if (key == "nth") {
      plan->nth = std::atoi(value.c_str());
    } else if (key == "error") {
      plan->error = static_cast<uint16_t>(std::atoi(value.c_str()));
    } else if (key == "every") {
      plan->from_then_on = value == "1";
    } else if (key == "short") {
      plan->short_write = value == "1";
    } else if (key == "noshare") {
      g_faults.lock_not_there = value == "1";
    } else if (key == "trace") {
      g_trace_path = value;
    } else {
      return false;
    }
  }
  return true;
}

// Records one call. `injected_before` says whether the fault was injected before this call, so
// the call that injected it is the one whose result changes.
void Record(const char* kind, const std::string& name, bool injected_before) {
  std::string line = std::string(kind) + " " + name;
  if (!injected_before && g_faults.injected) line += " !";
  g_trace.push_back(line);
}

std::string NameOf(DosHandle handle) {
  auto found = g_handle_names.find(handle);
  return found == g_handle_names.end() ? std::string("?") : found->second;
}

DosStatus TracedOpen(const char* name, uint8_t mode, DosHandle* handle) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->open(name, mode, handle);
  if (!status.failed()) g_handle_names[*handle] = name;
  Record("open", name, before);
  return status;
}

DosStatus TracedCreate(const char* name, uint8_t attribute, DosHandle* handle) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->create(name, attribute, handle);
  if (!status.failed()) g_handle_names[*handle] = name;
  Record("create", name, before);
  return status;
}

DosStatus TracedSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                     FilePosition* position) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->seek(handle, origin, offset, position);
  Record("seek", NameOf(handle), before);
  return status;
}

DosStatus TracedRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->read(handle, buffer, count, done);
  Record("read", NameOf(handle), before);
  return status;
}

DosStatus TracedWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->write(handle, buffer, count, done);
  Record("write", NameOf(handle), before);
  return status;
}

DosStatus TracedClose(DosHandle handle) {
  bool before = g_faults.injected;
  std::string name = NameOf(handle);
  DosStatus status = g_faulty->close(handle);
  g_handle_names.erase(handle);
  Record("close", name, before);
  return status;
}

DosStatus TracedLock(DosHandle handle) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->lock(handle);
  Record("lock", NameOf(handle), before);
  return status;
}

DosStatus TracedRename(const char* from, const char* to) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->rename(from, to);
  Record("rename", from, before);
  return status;
}

DosStatus TracedRemove(const char* name) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->remove(name);
  Record("remove", name, before);
  return status;
}

DosStatus TracedCommit(DosHandle handle) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->commit(handle);
  Record("commit", NameOf(handle), before);
  return status;
}

DosStatus TracedDescribe(const char* name, DosPathReport* report) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->describe(name, report);
  Record("describe", name, before);
  return status;
}

DosStatus TracedOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->open_own(name, mode, create, handle);
  if (!status.failed()) g_handle_names[*handle] = name;
  Record("own", name, before);
  return status;
}

DosStatus TracedDiskRoom(DiskRoom* room) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->disk_room(room);
  Record("room", "", before);
  return status;
}

DosStatus TracedMakeDirectory(const char* name) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->make_directory(name);
  Record("mkdir", name, before);
  return status;
}

DosStatus TracedRemoveDirectory(const char* name) {
  bool before = g_faults.injected;
  DosStatus status = g_faulty->remove_directory(name);
  Record("rmdir", name, before);
  return status;
}

void TracedIdle() {
  g_faulty->idle();
  Record("idle", "", true);
}

const DosCalls kTracedCalls = {
    TracedOpen,     TracedCreate,  TracedSeek,     TracedRead,          TracedWrite,
    TracedClose,    TracedLock,    TracedRename,   TracedRemove,        TracedCommit,
    TracedDescribe, TracedOpenOwn, TracedDiskRoom, TracedMakeDirectory, TracedRemoveDirectory,
    TracedIdle,
};

void WriteTrace() {
  if (g_trace_path.empty()) return;
  FILE* out = std::fopen(g_trace_path.c_str(), "w");
  if (out == nullptr) return;
  for (const std::string& line : g_trace) std::fprintf(out, "%s\n", line.c_str());
  std::fclose(out);
}

}  // namespace

}  // namespace quorveln

int main() {
  quorveln::DosFault plan;
  plan.nth = 0;
  if (!quorveln::ParsePlan(quorveln::GetEnvironment("QUORVELN_FAULT"), &plan)) {
    std::fprintf(stderr, "quorveln_faulty: cannot read QUORVELN_FAULT\n");
    return 125;
  }
  if (plan.nth != 0) quorveln::g_faults.planned.push_back(plan);
  // EndProgram ends the process, so both tables stay in use until the run's last call.
  quorveln::ScopedFaultyDos faulty(quorveln::g_faults, quorveln::NativeDosCalls());
  quorveln::g_faulty = &quorveln::Dos();
  quorveln::ScopedDosCalls traced(quorveln::kTracedCalls);
  std::atexit(quorveln::WriteTrace);
  quorveln::EndProgram(quorveln::RunQuorveln());
}
