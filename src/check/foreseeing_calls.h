#pragma once
// A DOS services table for --check that foresees instead of writing. It is installed over the
// native table for the life of a check, and the run's own sequence runs on it unchanged:
// - opens for reading, reads, seeks and closes of what the disk holds, and describes of what
//   this run has not touched, go to the native table;
// - creates, opens for writing, writes, truncates, commits, removes, renames and locks are
//   answered here, in memory, with the answer and DOS error code the native call would give
//   from what the disk holds plus what this run has changed so far. What the run wrote is kept,
//   so that later opens and reads in the same run see it; what it left as the disk holds it is
//   read from the disk when the run reads it back.
//
// What the native call would meet it asks the system, through the questions that change nothing
// (DosForesight, beside each system's native calls); it keeps only what the run wrote, matched
// to the disk's files by the system's identity of each file, and the room and handles the run's
// files take.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_services.h"

namespace quorveln {

/// What the run leaves of a file it reached for writing, against what the disk holds now.
enum class FileFate : uint8_t {
  kUnchanged,  // on the disk, and opened for writing but left as it is
  kRewritten,  // on the disk, and created over, written or cut by the run
  kRemoved,    // on the disk, and removed or renamed away by the run
  kMade,       // not on the disk; the run makes it
  kNone,       // not on the disk, and the run leaves nothing of it (made, then renamed away)
};

/// What the run made of one file, by the name it first reached it with.
struct ForeseenFile {
  std::string dos_name;   // the name as the run passed it, the first time
  std::string native;     // where it is here
  FileIdentity identity;  // which file it is, whatever name reaches it
  // Once the run removed the file's name or moved another file onto it, the record is what that
  // name (`place`) reaches, whatever file the disk holds there: the disk's file lives on under
  // its other names, if it has any.
  bool by_name = false;
  FileIdentity place;
  size_t volume = 0;  // index into the table's `volumes`
  FileFate fate = FileFate::kUnchanged;
  uint64_t disk_size = 0;   // its size on the disk now
  uint64_t disk_taken = 0;  // what it takes of its disk now (less than its size for holes)
  // What the file holds when the run ends (if it exists then): its first `kept` bytes as the
  // disk holds them now, left there unread, then `bytes`. A run that only appends to a file (the
  // error log) so keeps what it adds and no more.
  uint64_t kept = 0;
  std::string bytes;
};

/// Whether the disk holds the file now.
bool OnDiskNow(const ForeseenFile& file);
/// Whether the file exists when the run ends.
bool ExistsAtEnd(const ForeseenFile& file);
/// The file's size when the run ends.
uint64_t SizeAtEnd(const ForeseenFile& file);

struct ForeseeingCalls {
  const DosCalls* native = nullptr;
  const DosForesight* foresight = nullptr;
  /// The room on the disk of the current directory, as the system's disk_room reports it when
  /// the table is installed (a test may set it first), less what this run's files take there:
  /// what the run's own disk_room call is answered.
  DiskRoom room;
  /// The room this process may take on each disk the run writes to, less what its files take
  /// there; the first is the current directory's (`room` where a test set it). A write beyond
  /// it is short, as on a full disk; a cluster size of 0 is a disk that never fills.
  std::vector<VolumeRoom> volumes;
  /// The largest size a write may give a file: the process's file-size limit.
  uint64_t size_limit = UINT64_MAX;
  /// The files the run changed, in the order it first changed them.
  std::vector<ForeseenFile> files;
  /// The names of every open and create the run made, with what it gave, in order.
  struct Reach {
    std::string dos_name;
    bool for_writing = false;
    uint16_t error = 0;
  };
  std::vector<Reach> reached;
  /// The files whose lock another process held when the run would take it, with the holder
  /// (see lock_holder): the run waits there.
  struct LockWait {
    std::string dos_name;
    uint32_t holder = kHolderUntold;
  };
  std::vector<LockWait> lock_waits;
  /// The locks' directories the run made: they are only here, and so are the stamps the run
  /// makes in them, by their open handles. A stamp takes a cluster of its disk.
  struct MadeDirectory {
    std::string name;       // the DOS name in capitals
    size_t volume = 0;      // index into `volumes`
    uint32_t clusters = 0;  // what its stamp takes
    uint16_t stamp_size = 0;
    uint32_t own_clusters = 0;  // what the directory itself takes
  };
  std::vector<MadeDirectory> directories;
  struct Stamp {
    DosHandle handle = kNoHandle;
    std::string directory;  // the MadeDirectory's name
  };
  std::vector<Stamp> stamps;

  // The table's own bookkeeping.
  struct OpenFile {
    DosHandle handle = kNoHandle;
    size_t file = 0;  // index into `files`
    uint64_t position = 0;
    bool may_write = false;
    DosHandle held = kNoHandle;  // the native handle that keeps the file's place among the open
    bool held_reads = false;     // `held` is open on this file for reading
    bool may_read = true;        // opened for reading too
  };
  std::vector<OpenFile> handles;
  // The names of the native handles the run opened for reading, for the lock's question.
  struct NativeOpen {
    DosHandle handle = kNoHandle;
    std::string dos_name;
  };
  std::vector<NativeOpen> native_opens;
};

/// Installs the foreseeing table over `native` for the life of a scope, then restores the
/// previous table. Only one can be installed at a time.
struct ScopedForeseeingCalls {
  ScopedForeseeingCalls(ForeseeingCalls& foreseeing, const DosCalls& native);
  ~ScopedForeseeingCalls();
  ScopedForeseeingCalls(const ScopedForeseeingCalls&) = delete;
  ScopedForeseeingCalls& operator=(const ScopedForeseeingCalls&) = delete;

  ForeseeingCalls* previous_foreseeing;
  ScopedDosCalls installed;
};

/// The file of the run's that `dos_name` reaches when the run ends, or null where the name
/// reaches a file the run left as the disk holds it (or nothing).
const ForeseenFile* FileReachedBy(const ForeseeingCalls& foreseeing, std::string_view dos_name);

/// Whether the run leaves `file` holding the bytes the disk holds now, read through the native
/// table.
bool BytesUnchanged(const ForeseeingCalls& foreseeing, const ForeseenFile& file);

}  // namespace quorveln
