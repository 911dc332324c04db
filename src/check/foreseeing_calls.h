#pragma once
// A DOS services table for --check that foresees instead of writing. It is installed over the
// native table for the life of a check, and the run's own sequence runs on it unchanged:
// - opens for reading, reads, seeks and closes of what the disk holds, and describes of what
//   this run has not touched, go to the native table;
// - creates, opens for writing, writes, truncates, commits, removes, renames and locks are
//   answered here, in memory, with the answer and DOS error code the native call would give
//   from what the disk holds plus what this run has changed so far. What the run wrote is kept,
//   so that later opens and reads in the same run see it.
//
// It is the one place that knows how the systems answer such calls: a directory, a read-only
// file (read-only for root too), a FIFO or a device, a link that leads nowhere, a missing
// directory on the way, a name matched in two letter cases, a full disk (a short write).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_services.h"

namespace quorveln {

/// What the run made of one file, by the name it first reached it with.
struct ForeseenFile {
  std::string dos_name;    // the name as the run passed it, the first time
  std::string native;      // where it is here
  bool existed = false;    // the disk holds it now
  uint64_t disk_size = 0;  // its size on the disk now
  bool exists = false;     // it exists when the run ends
  bool loaded = false;     // `bytes` holds the file's whole content
  std::string bytes;       // what the file holds when the run ends (if `exists`)
  bool written = false;    // the run created, wrote or truncated it
};

struct ForeseeingDos {
  const DosCalls* native = nullptr;
  /// The room on the disk, as the system reports it when the table is installed (a test may set
  /// it first), less what this run's files take: a write beyond it is short, as on a full disk.
  /// A cluster size of 0 is a disk that never fills.
  DiskRoom room;
  /// The files the run changed, in the order it first changed them.
  std::vector<ForeseenFile> files;
  /// The names of every open and create the run made, with what it gave, in order.
  struct Reach {
    std::string dos_name;
    bool for_writing = false;
    uint16_t error = 0;
  };
  std::vector<Reach> reached;

  // The table's own bookkeeping.
  struct OpenFile {
    DosHandle handle = kNoHandle;
    size_t file = 0;  // index into `files`
    uint64_t position = 0;
    bool may_write = false;
  };
  std::vector<OpenFile> handles;
};

/// Installs the foreseeing table over `native` for the life of a scope, then restores the
/// previous table. Only one can be installed at a time.
struct ScopedForeseeingDos {
  ScopedForeseeingDos(ForeseeingDos& overlay, const DosCalls& native);
  ~ScopedForeseeingDos();
  ScopedForeseeingDos(const ScopedForeseeingDos&) = delete;
  ScopedForeseeingDos& operator=(const ScopedForeseeingDos&) = delete;

  ForeseeingDos* previous_overlay;
  ScopedDosCalls installed;
};

/// One text for the spellings of a native path that reach the same file here: either separator,
/// "." and doubled separators do not count.
std::string FileKey(std::string_view native);

/// The bytes `file` holds on the disk now, read through the native table (at most `limit`).
std::string ReadDiskBytes(const ForeseeingDos& overlay, const ForeseenFile& file,
                          uint64_t limit = UINT64_MAX);

}  // namespace quorveln
