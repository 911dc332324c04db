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
// Every call is logged with its arguments and outcome. The fake behaves like DOS wherever the
// code under test depends on it: handles start at 5 and the lowest free one is used first; reads
// return 0 bytes at the end; a write of 0 bytes sets the file's end at the position; a write past
// the end fills the gap with zeros; a full disk (`disk_free`) makes writes short without an
// error, or, with `loses_writes_it_cannot_make`, reports them whole and keeps what fit. A missing
// file gives 2 and a name in an unknown directory gives 3; a rename never replaces an existing file
// (5). Sharing bytes are logged but not enforced. A describe tells what `files` and `directories`
// hold under the name, and that every directory takes new files. The DOS names of `others` stand
// for FIFOs and devices, those of `links` for links. Making a directory whose name exists fails
// with 5, removing one that holds a file too. With `faults.lock_not_there` every lock answers 1, as
// DOS without SHARE does. An idle call moves `clock`, when a test gives one, on by `idle_seconds`,
// so that a run that waits sees time pass.
//
// Power cuts: a file created or written since its last commit may reach the disk in any state,
// and the fake assumes the worst, an empty file. Creates, renames and removes reach the disk in
// the order they were made, and so do made and removed directories. FilesAfterPowerCut returns the
// files as a power cut would leave them now, and `power_cut_after` records that state (and the
// directories) after a chosen call.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_services.h"
#include "testing/dos_faults.h"

namespace quorveln {

struct DosCallRecord {
  DosCall call = DosCall::kOpen;
  std::string name;  // open, create, remove, describe, directories: the name; rename: the old
  DosHandle handle = kNoHandle;  // the handle used, or the one an open or create gave
  uint8_t mode = 0;              // open: the access-and-sharing byte; seek: the SeekOrigin
  int64_t size = 0;              // read, write: the count asked for; seek: the offset;
                                 // describe: the size told
  uint64_t done = 0;             // read, write: the bytes moved; seek: the new position
  uint16_t error = 0;            // what the call returned
};

struct FakeOpenFile {
  std::string name;
  FilePosition position = 0;
  uint8_t access = kAccessReadWrite;
  std::optional<std::string> read_back;  // with `reads_as_opened`: the bytes it reads
};

inline constexpr uint64_t kUnlimitedDisk = UINT64_MAX;

struct FakeDos {
  /// The files, by their DOS name as the code passes it.
  std::map<std::string, std::string> files;
  /// Directories that exist besides those that hold a file of `files` ("DATA", "C:\\BBS").
  std::set<std::string> directories;
  /// Bytes left on the disk; a write beyond this writes what fits and reports the short count.
  uint64_t disk_free = kUnlimitedDisk;
  /// A write beyond `disk_free` reports every byte as written and moves the position past them,
  /// but the file keeps only what fit: DOSBox on a full host disk, which writes through the
  /// host's buffers and loses the rest at the close.
  bool loses_writes_it_cannot_make = false;
  /// The free bytes disk_room tells, where that is not `disk_free` (DOSBox tells what its mount
  /// says, whatever the host's disk holds).
  std::optional<uint64_t> told_free;
  /// What disk_room reports besides: `disk_free` in clusters of this size, and the free entries.
  uint32_t cluster_size = 512;
  uint32_t free_entries = kEntriesUntold;
  /// Names that are no plain file (a FIFO, a device): every open refuses them with 5.
  std::set<std::string> others;
  /// Names of `files` that are links to a file (or one of its several names): open and create
  /// reach the file, open_own refuses them with 5.
  std::set<std::string> links;
  /// Every call made, in order.
  std::vector<DosCallRecord> log;
  /// After this many calls (of any kind, counted from 1), the files as a power cut would leave
  /// them are saved in `files_at_power_cut`; 0 means never.
  int power_cut_after = 0;
  std::map<std::string, std::string> files_at_power_cut;
  std::set<std::string> directories_at_power_cut;
  /// A handle reads the file as it was when the handle was opened, as a DOSBox handle may (it
  /// reads through a buffered stream of the host), not what other handles wrote since.
  bool reads_as_opened = false;
  /// The clock an idle call moves on, and by how many seconds.
  ScopedFixedClock* clock = nullptr;
  int idle_seconds = 1;
  /// Called after every call with its record; it may make calls of its own (another node's).
  std::function<void(const DosCallRecord&)> after_call;

  // The fake's own bookkeeping.
  std::map<DosHandle, FakeOpenFile> open_files;
  DosFaults faults;
  std::set<std::string> uncommitted;  // files created or written since their last commit
};

/// Makes `fake` serve every DOS call for the life of a scope, then restores the previous table
/// (and the previous fake, if there was one).
struct ScopedFakeDos {
  explicit ScopedFakeDos(FakeDos& fake);
  ~ScopedFakeDos();
  ScopedFakeDos(const ScopedFakeDos&) = delete;
  ScopedFakeDos& operator=(const ScopedFakeDos&) = delete;

  FakeDos* previous_fake;
  ScopedDosCalls installed;
};

/// The faults of dos_faults.h, planned in the fake's own `faults`; calls are counted from the
/// fake's creation.
void FailCall(FakeDos& fake, DosCall call, int nth, uint16_t error);
void FailCallsFrom(FakeDos& fake, DosCall call, int nth, uint16_t error);

/// The number of calls of the kind made so far.
int CountCalls(const FakeDos& fake, DosCall call);
/// The `size` field of each logged call of the kind, in order (counts of reads and writes).
std::vector<int64_t> CallSizes(const FakeDos& fake, DosCall call);
/// Returns the files as a power cut now would leave them: every file with uncommitted writes is
/// empty.
std::map<std::string, std::string> FilesAfterPowerCut(const FakeDos& fake);
/// True while some handle of the fake is open on `name`.
bool IsOpen(const FakeDos& fake, const std::string& name);
/// Moves the clock on by `seconds`, carrying into the minutes, hours and days.
void AdvanceClock(ScopedFixedClock& clock, int seconds);

}  // namespace quorveln
