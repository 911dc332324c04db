#pragma once
// The DOS handle services, the only way the program reaches files. Every open, read, write, seek
// or close goes through the table that Dos() returns, so a test can install a table that fails
// a chosen call. Every call returns a DosStatus: 0 for success, otherwise the DOS error code.
//
// Names are DOS paths as written in the configuration and the host's records; the native table
// translates them for the operating system.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace quorveln {

using DosHandle = uint16_t;

// Positions and offsets in a file are 64 bits, because files on Linux and Windows can exceed
// 4 GiB (a busy node's activity log may). DOS's own seek takes 32 bits and refuses larger ones.
using FilePosition = uint64_t;
using FileOffset = int64_t;
inline constexpr DosHandle kNoHandle = 0xFFFF;

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Access bits of the open mode byte.
inline constexpr uint8_t kAccessMask = 0x07;
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;

// The complete open modes (access and sharing) this program uses. Compatibility mode is DOS's
// default; it lets other opens in compatibility mode share the file.
inline constexpr uint8_t kOpenReadCompat = 0x00;       // read only, compatibility mode
inline constexpr uint8_t kOpenReadWriteCompat = 0x02;  // read and write, compatibility mode
inline constexpr uint8_t kOpenReadDenyNone = 0x40;     // read only; others may read and write

/// What a DOS path names here, as the describe call tells it.
enum class DosPathFinding : uint8_t {
  kFound,          // `native` is an existing entry
  kNotFound,       // its last name matches nothing; a create makes `native`
  kNoDirectory,    // a directory on the way matches nothing
  kAmbiguous,      // `name` matches several entries in letter case alone, none exactly
  kUnmappedDrive,  // the drive's variable, `name`, is not set
  kNoName,         // the path is empty, or a name in it is only spaces
};

struct DosPathReport {
  DosPathFinding finding = DosPathFinding::kNoName;
  uint16_t error = 0;         // what an open of the path fails with before any file is looked at
  std::string native;         // the operating system's path, when `error` is 0
  std::string name;           // kAmbiguous: the name; kUnmappedDrive: the variable
  uint64_t size = 0;          // kFound: the file's size in bytes
  bool is_directory = false;  // kFound: a directory rather than a file
  bool is_other = false;      // kFound: neither a plain file nor a directory (a FIFO, a device)
  bool is_dangling_link = false;  // kFound: a symbolic link that leads nowhere
  bool writable = false;          // kFound: the entry may be written; kNotFound: its directory
                                  // takes new files
  // kFound by its exact name, where the lookup folds case itself (Linux): how many other entries
  // match the name in letter case alone, and the one if there is one. They are what the name
  // finds once the exact one is gone.
  int case_twins = 0;
  std::string case_twin;
};

/// What the disk_room call tells of the disk that holds the current directory.
inline constexpr uint32_t kEntriesUntold = 0xFFFFFFFF;
struct DiskRoom {
  uint32_t cluster_size = 0;   // bytes of one unit of allocation
  uint32_t free_clusters = 0;  // units a file may still take
  // New names the current directory may still take, where the system tells (a file system's
  // free inodes, the free entries of a FAT root directory); kEntriesUntold otherwise.
  uint32_t free_entries = kEntriesUntold;
};

// Every table keeps one promise to its callers: an open or create that fails leaves
// `*handle` at kNoHandle, so a failed open never leaves a handle to close.
struct DosCalls {
  /// Function 0x3D: opens an existing file with an access-and-sharing byte. Anything but a plain
  /// file (a FIFO, a device, a socket, a directory) is refused with 5 at once, never waited on;
  /// a link to a plain file is followed.
  DosStatus (*open)(const char* name, uint8_t mode, DosHandle* handle);
  /// Function 0x3C: creates a file, cutting an existing one to length 0; opened read and write.
  /// Refuses anything but a plain file as open does.
  DosStatus (*create)(const char* name, uint8_t attribute, DosHandle* handle);
  /// Function 0x42: moves the position; returns the new position from the start.
  DosStatus (*seek)(DosHandle handle, SeekOrigin origin, FileOffset offset, FilePosition* position);
  /// Function 0x3F: reads up to `count` bytes; `*done` is 0 at the end of the file.
  DosStatus (*read)(DosHandle handle, void* buffer, uint16_t count, uint16_t* done);
  /// Function 0x40: writes `count` bytes; a count of 0 sets the file's end at the position.
  /// A full disk shows as `*done` < `count` with no error.
  DosStatus (*write)(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done);
  /// Function 0x3E: closes the handle.
  DosStatus (*close)(DosHandle handle);
  /// Takes an exclusive lock on the whole open file without waiting: 33 (lock violation) while
  /// another holds it, 1 where the system has no such lock (DOS without SHARE, DOSBox). The
  /// lock is released when the handle is closed or the process ends.
  DosStatus (*lock)(DosHandle handle);
  /// Function 0x56: renames `from` to `to`. As on DOS, an existing `to` is never replaced: the
  /// call fails with 5 (access denied) and both files stay as they were. Once it has returned 0,
  /// the new name and its directory entry are on the disk and survive a power cut.
  DosStatus (*rename)(const char* from, const char* to);
  /// Function 0x41: deletes the file.
  DosStatus (*remove)(const char* name);
  /// Function 0x68: writes everything written through the handle out to the disk, data and
  /// size, before returning; if the disk reports an error, that is a write fault.
  DosStatus (*commit)(DosHandle handle);
  /// Tells what `name` names (the xAccess of the table): whether it exists, is a directory or
  /// read-only, its size and the name as the disk holds it. Changes nothing; returns
  /// `report->error`.
  DosStatus (*describe)(const char* name, DosPathReport* report);
  /// Opens `name`, a file of the program's own in the current directory, with an access byte in
  /// compatibility mode, never through a link and never waiting; with `create`, a missing name
  /// is made, never over anything that exists (a dangling link included), opened for reading
  /// and writing. Anything but a plain file known by this one name is refused with 5.
  DosStatus (*open_own)(const char* name, uint8_t mode, bool create, DosHandle* handle);
  /// Function 0x36: the room left on the disk that holds the current directory.
  DosStatus (*disk_room)(DiskRoom* room);
  /// Function 0x39: makes a directory. A name that exists, directory or file, fails with 5
  /// (access denied), as on DOS; the test and the making are one step, so of several callers
  /// making the same name at once exactly one succeeds.
  DosStatus (*make_directory)(const char* name);
  /// Function 0x3A: removes an empty directory.
  DosStatus (*remove_directory)(const char* name);
  /// INT 2Fh AX=1680h: gives the rest of the time slice to other programs while this one waits;
  /// touches no file and cannot fail.
  void (*idle)();
};

/// A file's identity as the system knows it: its volume and the file on it (device and inode;
/// volume serial and file index), whatever names and links lead to it. A name that reaches no
/// file yet is known by where a create would make it: its directory's identity and the name.
struct FileIdentity {
  uint16_t error = 0;   // what an open of the name meets before any file (3 for a link loop)
  bool exists = false;  // the name, its links followed, reaches an existing entry
  uint64_t volume = 0;
  uint64_t file = 0;  // the entry, or (not `exists`) the directory that would hold it
  std::string name;   // not `exists`: the name a create makes there
};

/// The room this process may take on one disk, and which disk it is.
struct VolumeRoom {
  uint64_t volume = 0;
  DiskRoom room;  // a cluster size of 0: the disk cannot tell
};

/// What a name is, for the check's messages.
enum class EntryKind : uint8_t {
  kNothing,
  kFile,
  kDirectory,
  kFifo,
  kDevice,
  kSocket,
  kDanglingLink,  // a link to a name that does not exist
  kLinkLoop,      // links that lead round to themselves
};

struct EntryFacts {
  EntryKind kind = EntryKind::kNothing;  // after its links
  std::string link_target;               // the name is a symbolic link: what it holds
  bool fixed = false;                    // append-only or immutable
  bool mount_point = false;              // a volume of its own is mounted there
};

/// A lock's holder the system does not name.
inline constexpr uint32_t kHolderUntold = 0xFFFFFFFF;

/// Questions that change nothing, for --check: each tells what one native call would meet now,
/// found by asking the system the question the call itself asks (the same open without create
/// or truncate, the file's identity, the directory's rules, the process's limits). Names are
/// DOS paths, as the calls take them.
struct DosForesight {
  /// The identity of what `name` reaches, its links followed as an open follows them.
  FileIdentity (*identify)(const char* name);
  /// What create would answer for `name`, making and cutting nothing.
  uint16_t (*create)(const char* name);
  /// What remove would answer, removing nothing.
  uint16_t (*remove)(const char* name);
  /// What rename would answer by the directories' rules, `to` taken as free (the caller knows
  /// what it removed); `from_made`: `from` is a file this process would have made there (a
  /// create the system has not seen).
  uint16_t (*rename)(const char* from, const char* to, bool from_made);
  /// Whether another process holds the lock on `name` now: a lock tried without waiting and let
  /// go at once; 0 where none does (or the file is missing or cannot be opened), otherwise the
  /// holder's process id where the system tells, or kHolderUntold.
  uint32_t (*lock_holder)(const char* name);
  /// The room this process may take on the disk that holds `name` (its directory, for a name the
  /// disk does not hold): root's reserved blocks count for root, and new names are the disk's
  /// free inodes where it has them.
  VolumeRoom (*room)(const char* name);
  /// Takes one of the process's handles, as an open of a file would, and keeps it until the
  /// native close of `*handle`: the foreseen file's place among the files the process may open.
  DosStatus (*hold)(DosHandle* handle);
  /// What `name` is: its kind after its links, the link itself, its attributes.
  EntryFacts (*facts)(const char* name);
  /// The largest size a write may give a file (the process's file-size limit); UINT64_MAX for
  /// none.
  uint64_t (*file_size_limit)();
  /// Where `name` is, as a name rather than a file: the directory that holds its entry and its
  /// last name there (as identify tells a missing name), with the links at its end followed as
  /// an open follows them when `follow`, or not as a remove or a rename meets it. Null where the
  /// system has no such question: names are then told apart by the files they reach alone.
  FileIdentity (*place)(const char* name, bool follow) = nullptr;
  /// The bytes of its disk the file `name` reaches takes (less than its size where it has
  /// holes), which a create over it or its remove gives back. Null where the system cannot
  /// tell: the file's size stands for it.
  uint64_t (*taken)(const char* name) = nullptr;
  /// What the native lock answers on a file no other process holds: 0, or 1 where the system
  /// has no such lock (DOS without SHARE, DOSBox). Null where it always has one.
  uint16_t (*lock)() = nullptr;
  /// What a create of a new name answers in a directory that takes no more names (a full FAT
  /// root, a file system without a free inode).
  uint16_t no_entry_error = kDosWriteFault;
  /// The clusters a new directory takes at once (one on FAT); 0 where what a directory takes is
  /// left to the file system and not counted.
  uint32_t directory_clusters = 0;
  /// What the native make-directory answers for `name` where the disk has not the clusters a new
  /// directory takes; null where directories are not counted.
  uint16_t (*make_directory)(const char* name) = nullptr;
};

/// The hosted system's questions.
const DosForesight& NativeForesight();

/// The kinds of region lock the systems' lock calls take, as a lock's stamp names them
/// (dosfile/lock_file.h). Runs of one kind exclude each other by it; runs of different kinds do
/// not see each other's.
inline constexpr uint8_t kNoRegionLock = 0;
inline constexpr uint8_t kFlockRegionLock = 1;    // Linux's flock
inline constexpr uint8_t kWindowsRegionLock = 2;  // LockFileEx, under wine a POSIX record lock
inline constexpr uint8_t kShareRegionLock = 3;    // function 5Ch under SHARE

/// The kind the native lock call takes on this system.
uint8_t NativeRegionLockKind();

/// The identity of what `name` reaches: NativeForesight().identify on the hosted systems; on DOS,
/// which has no file numbers, the name as DOS makes it canonical (function 60h), which names one
/// file whatever way the path was spelt.
FileIdentity IdentifyFile(const char* name);

/// What the native create of `name` would answer now, making and cutting nothing:
/// NativeForesight().create on the hosted systems; on DOS, found by questions that change
/// nothing, so that DOSBox and a DOS kernel each give their own answer.
uint16_t ForeseeCreate(const char* name);

/// DOS alone, for QVCHECK.EXE: what the native make_directory of `name` answers, asked only
/// where it makes nothing (a disk with no free cluster, a root with no free entry); a directory
/// it made all the same is removed at once.
uint16_t ForeseeMakeDirectory(const char* name);

/// Whether two identities are one file: the same entry, or the same name a create makes in the
/// same directory (in any letter case where the system finds names so).
bool SameFile(const FileIdentity& a, const FileIdentity& b);

/// Whether two DOS paths reach the same file here, by the system's identity of what each reaches.
bool SameFile(std::string_view a, std::string_view b);

/// Returns the installed table.
const DosCalls& Dos();

/// Installs `calls` (for tests) and returns the table it replaces; the table must outlive its
/// use.
const DosCalls& InstallDosCalls(const DosCalls& calls);

/// Installs a table for the life of a scope, then restores the previous one.
struct ScopedDosCalls {
  explicit ScopedDosCalls(const DosCalls& calls) : previous(InstallDosCalls(calls)) {}
  ~ScopedDosCalls() { (void)InstallDosCalls(previous); }
  ScopedDosCalls(const ScopedDosCalls&) = delete;
  ScopedDosCalls& operator=(const ScopedDosCalls&) = delete;
  const DosCalls& previous;
};

/// The operating system's own table.
const DosCalls& NativeDosCalls();

}  // namespace quorveln
