#pragma once
// The DOS handle services, the one door to files. Everything that opens, reads, writes, seeks or
// closes a file goes through the table that Dos() returns, so a test can install a table that
// fails a chosen call. Every call returns its DosStatus: 0 for success, else the DOS error code.
//
// Names are DOS paths as the configuration and the host's records hold them; the native table
// translates them for the operating system.

#include <cstdint>

#include "platform/dos_error.h"

namespace quorveln {

using DosHandle = uint16_t;

// Positions and offsets in a file: 64 bits, since files on Linux and Windows pass 4 GiB (a busy
// node's activity log may); DOS's own seek takes 32 and refuses the rest.
using FilePosition = uint64_t;
using FileOffset = int64_t;
inline constexpr DosHandle kNoHandle = 0xFFFF;

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

// Access bits of the open mode byte.
inline constexpr uint8_t kAccessMask = 0x07;
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;

// Whole open modes, access and sharing, as this program opens files. Compatibility mode is
// DOS's default, which lets other opens in compatibility mode share the file.
inline constexpr uint8_t kOpenReadCompat = 0x00;       // read only, compatibility mode
inline constexpr uint8_t kOpenReadWriteCompat = 0x02;  // read and write, compatibility mode
inline constexpr uint8_t kOpenReadDenyNone = 0x40;     // read only; others may read and write

struct DosCalls {
  /// Function 0x3D: opens an existing file with an access-and-sharing byte.
  DosStatus (*open)(const char* name, uint8_t mode, DosHandle* handle);
  /// Function 0x3C: creates a file, cutting an existing one to length 0; opened read and write.
  DosStatus (*create)(const char* name, uint8_t attribute, DosHandle* handle);
  /// Function 0x42: moves the position; gives the new position from the start.
  DosStatus (*seek)(DosHandle handle, SeekOrigin origin, FileOffset offset, FilePosition* position);
  /// Function 0x3F: reads up to `count` bytes; `*done` is 0 at the end of the file.
  DosStatus (*read)(DosHandle handle, void* buffer, uint16_t count, uint16_t* done);
  /// Function 0x40: writes `count` bytes; a count of 0 sets the file's end at the position.
  /// A full disk shows as `*done` < `count` with no error.
  DosStatus (*write)(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done);
  /// Function 0x3E: closes the handle.
  DosStatus (*close)(DosHandle handle);
  /// Takes an exclusive lock on the whole open file, waiting for it; the lock goes with the
  /// handle's close or the end of the process.
  DosStatus (*lock)(DosHandle handle);
  /// Function 0x56: renames `from` to `to`. As on DOS, an existing `to` is never replaced: the
  /// call fails with 5 (access denied) and both files stay as they were. Once it has returned 0
  /// the new name is on the disk, directory entry and all, so a power cut after it keeps it.
  DosStatus (*rename)(const char* from, const char* to);
  /// Function 0x41: deletes the file.
  DosStatus (*remove)(const char* name);
  /// Function 0x68: writes everything written through the handle out to the disk, data and
  /// size, before returning; a failure (the disk gave an error) is a write fault.
  DosStatus (*commit)(DosHandle handle);
};

/// The table in force.
const DosCalls& Dos();

/// Makes `calls` the table in force (tests) and gives the table it replaces; the table must
/// outlive its use.
const DosCalls& InstallDosCalls(const DosCalls& calls);

/// Installs a table for the span of a scope, then puts back the one in force before it.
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
