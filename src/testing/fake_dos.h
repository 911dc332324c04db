#pragma once
// An in-memory stand-in for the DOS handle services (platform/dos_services.h), for tests.
//
//   FakeDos dos;
//   dos.files["NODEINFO.DAT"] = bytes;       // files are name -> bytes, names matched exactly
//   FailCall(dos, DosCall::kWrite, 2, 29);   // the second write fails with DOS error 29
//   ScopedFakeDos installed(dos);            // Dos() now serves from `dos`
//   ... run the code under test ...
//   EXPECT_EQ(CallSizes(dos, DosCall::kWrite), (std::vector<int64_t>{128, 0}));
//
// Every call is logged with its arguments and outcome. The fake behaves as DOS does where the
// code above it cares: handles from 5 up, the lowest free one first; reads give 0 bytes at the
// end; a write of 0 bytes sets the file's end at the position; a write past the end fills the
// gap with zeros; a full disk (`disk_free`) makes writes short without an error. A missing file
// gives 2, a name whose directory is unknown gives 3; a rename never replaces an existing file
// (5). Sharing bytes are logged, not enforced.
//
// Power cuts: a file created or written since its last commit may reach the disk in any state,
// and the fake takes the worst, an empty file; creates, renames and removes are on the disk in
// the order they were made. FilesAfterPowerCut gives the files as a power cut would leave them
// now, and `power_cut_after` keeps that picture after a chosen call.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "testing/dos_faults.h"

namespace quorveln {

struct DosCallRecord {
  DosCall call = DosCall::kOpen;
  std::string name;              // open, create, remove: the name; rename: the old name
  DosHandle handle = kNoHandle;  // the handle used, or the one an open or create gave
  uint8_t mode = 0;              // open: the access-and-sharing byte; seek: the SeekOrigin
  int64_t size = 0;              // read, write: the count asked for; seek: the offset
  uint64_t done = 0;             // read, write: the bytes moved; seek: the new position
  uint16_t error = 0;            // what the call returned
};

struct FakeOpenFile {
  std::string name;
  FilePosition position = 0;
  uint8_t access = kAccessReadWrite;
};

inline constexpr uint64_t kUnlimitedDisk = UINT64_MAX;

struct FakeDos {
  /// The files, by their DOS name as the code passes it.
  std::map<std::string, std::string> files;
  /// Directories that exist besides those that hold a file of `files` ("DATA", "C:\\BBS").
  std::set<std::string> directories;
  /// Bytes that files may still grow by; a write beyond it moves what fits and reports it.
  uint64_t disk_free = kUnlimitedDisk;
  /// Every call made, in order.
  std::vector<DosCallRecord> log;
  /// After this many calls (of any kind, counted from 1), the files as a power cut would leave
  /// them are kept in `files_at_power_cut`; 0: never.
  int power_cut_after = 0;
  std::map<std::string, std::string> files_at_power_cut;

  // The fake's own bookkeeping.
  std::map<DosHandle, FakeOpenFile> open_files;
  DosFaults faults;
  std::set<std::string> uncommitted;  // files created or written since their last commit
};

/// Makes `fake` serve every DOS call for the span of a scope, then puts back the table (and the
/// fake, when it was one) in force before it.
struct ScopedFakeDos {
  explicit ScopedFakeDos(FakeDos& fake);
  ~ScopedFakeDos();
  ScopedFakeDos(const ScopedFakeDos&) = delete;
  ScopedFakeDos& operator=(const ScopedFakeDos&) = delete;

  FakeDos* previous_fake;
  ScopedDosCalls installed;
};

/// The `nth` call of the kind fails with `error` and does nothing else (an open gives no
/// handle, a read or write moves 0 bytes); counted from the fake's making (dos_faults.h).
void FailCall(FakeDos& fake, DosCall call, int nth, uint16_t error);
/// The `nth` call of the kind and every later one fail with `error`.
void FailCallsFrom(FakeDos& fake, DosCall call, int nth, uint16_t error);

/// The number of calls of the kind made so far.
int CountCalls(const FakeDos& fake, DosCall call);
/// The `size` field of each logged call of the kind, in order (counts of reads and writes).
std::vector<int64_t> CallSizes(const FakeDos& fake, DosCall call);
/// The files as a power cut at this moment would leave them: every file with writes not yet
/// committed is empty.
std::map<std::string, std::string> FilesAfterPowerCut(const FakeDos& fake);
/// True while some handle of the fake is open on `name`.
bool IsOpen(const FakeDos& fake, const std::string& name);

}  // namespace quorveln
