#pragma once
// Records where each node's last run stopped reading its activity log, so that the next run
// reads only what the host has written since. The file is QUORVELN.SCN in the current
// directory: one record of 128 bytes per node, little-endian, in any order:
//   offset   0   4  "QVSC"
//   offset   4   1  version, 1
//   offset   5   3  the node text
//   offset   8   1  length of the log's path, 0 to 80
//   offset   9  80  the log's path as the run formed it, zeros after it
//   offset  89   8  bytes of the log scanned, a Ctrl-Z that ended the text included
//   offset  97   1  flags: 1 the last marker line so far is the new-user marker; 2 a Ctrl-Z
//                   ended the text, at the last byte scanned
//   offset  98   1  bytes of context in use, 0 to 19
//   offset  99  19  the context: the last bytes of the text before the stop (the text starts as
//                   though CR LF came before it), zeros after them
//   offset 118   4  fingerprint: FNV-1a of the last 4096 bytes scanned, or all of them
//   offset 122   2  zero
//   offset 124   4  checksum: FNV-1a of bytes 0 to 123
//
// The file is only a cache, and costs a run nothing it would have without it:
// - It is a plain file of ours or nothing: opened without following a link and without waiting
//   (a FIFO, a device, a directory, a link or a file with a second name is refused), and used
//   only if it is empty or starts with this format's mark and version, so that nothing else
//   that got the name (a display file, a log) is read as records or written into.
// - A record is trusted only if it is whole, of this version with no unknown flag, for the same
//   node and path, the log is at least as long as what was scanned, the fingerprinted bytes are
//   unchanged, and its fields agree with the bytes before the stop: the context, a Ctrl-Z at the
//   last byte scanned when the text ended there and nowhere else, no new-user marker in fewer
//   than 18 bytes.
// - It never takes room a later run needs: it is made or grown only when the disk keeps the room
//   of a whole run beside it (kRoomForARun*, in clusters and, where the system tells, in names),
//   and a run that finds the disk shorter than that gives the file's room back (removes it)
//   before it writes anything. Rewriting a record in place takes nothing.
// In every other case, including a failure to read or write the file, the whole log is scanned
// as if there were no file, so deleting it is always safe. It cannot detect an edit that keeps
// the log's length and lies before the last 4096 bytes read, nor a read error in what an earlier
// run has read already.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "platform/dos_services.h"
#include "tally/activity_log_scan.h"

namespace quorveln {

inline constexpr std::string_view kScanResumeFileName = "QUORVELN.SCN";
inline constexpr uint16_t kScanResumeRecordSize = 128;
// The most records a run looks through: more nodes than any host has, and a limit on the time a
// damaged or foreign file can cost.
inline constexpr uint16_t kMaxScanResumeRecords = 1024;
inline constexpr uint16_t kFingerprintSpan = 4096;

// Where each field of a record starts, as laid out above.
inline constexpr size_t kMarkOffset = 0;
inline constexpr size_t kVersionOffset = 4;
inline constexpr size_t kNodeOffset = 5;
inline constexpr size_t kNodeSize = 3;
inline constexpr size_t kPathLengthOffset = 8;
inline constexpr size_t kPathOffset = 9;
inline constexpr size_t kPathCapacity = 80;
inline constexpr size_t kScannedOffset = 89;
inline constexpr size_t kFlagsOffset = 97;
inline constexpr size_t kContextSizeOffset = 98;
inline constexpr size_t kContextOffset = 99;
inline constexpr size_t kFingerprintOffset = 118;
inline constexpr size_t kChecksumOffset = 124;
static_assert(kContextOffset + kLogScanContextSize == kFingerprintOffset);
static_assert(kChecksumOffset + 4 == kScanResumeRecordSize);
inline constexpr size_t kReservedOffset = 122;

// The room a later run may need on the disk of the current directory, which the record never
// takes: both pages in one display file are 45 lines of at most 257 bytes (11.6 KiB), an
// error-log entry three lines more, the tally's temporary 4 bytes; twice that in bytes, and
// beyond it one cluster for the part-filled end of each file and of a growing directory. Each
// may be a new name, the two lock files too.
inline constexpr uint32_t kRoomForARunBytes = 32 * 1024;
inline constexpr uint32_t kRoomForARunClusters = 8;
inline constexpr uint32_t kRoomForARunEntries = 8;

/// What a run leaves for the next one on its node.
struct ScanResume {
  bool known = false;  // the other fields hold a stop worth recording
  ShortString<3> node;
  std::string path;
  LogScanState state;
  uint32_t fingerprint = 0;
};

/// Where FNV-1a starts.
inline constexpr uint32_t kFnvStart = 2166136261u;

/// FNV-1a of `size` bytes, continuing from `hash` (kFnvStart to start).
uint32_t HashBytes(uint32_t hash, const uint8_t* bytes, size_t size);

/// Computes the fingerprint of the `kFingerprintSpan` bytes of the log open on `log` that end at
/// `end` (or of all bytes before `end`, if there are fewer). Returns false if a seek or read
/// fails or returns fewer bytes than expected.
bool FingerprintLog(DosHandle log, FilePosition end, uint32_t* fingerprint);

/// Writes `resume` as a 128-byte record into `record`.
void EncodeScanResume(const ScanResume& resume, uint8_t* record);

/// Decodes `record` into `*resume` if it is whole and of this version; returns false otherwise.
bool DecodeScanResume(const uint8_t* record, ScanResume* resume);

/// Returns where the scan of the log at `path`, open on `log`, may resume: the stop in `node`'s
/// record in QUORVELN.SCN if that record is valid for the log as it is now, and a fresh start
/// otherwise, including when any call fails. On a disk short of the room of a run, the file is
/// removed once read. The log's position is left undefined.
LogScanState FindScanResume(std::string_view node, std::string_view path, DosHandle log);

/// What FindScanResume returns, without changing anything: the file stays on a short disk too.
/// For --check, which leaves the disk as it found it.
LogScanState PeekScanResume(std::string_view node, std::string_view path, DosHandle log);

/// Before the run takes the host's lock: on a disk short of the room of a run, gives the record's
/// room back (removes QUORVELN.SCN, if ours) while no run holds the lock, which its holder shows
/// by the directory `lock_directory`; so the lock itself, which may take room, has all a run
/// without the record would have. Failures are not reported; FindScanResume looks again.
void GiveBackRoomBeforeTheLock(const char* lock_directory);

/// Stores `resume` in QUORVELN.SCN: over its node's existing record, or over a damaged record,
/// or after the last one, where the disk keeps room for a run (otherwise the file is removed).
/// A file that is not ours is left alone. Failures are not reported: the record only saves
/// work, so a failure costs the next run one full scan; a record added at the end that cannot
/// be written whole, or that the file does not hold once closed, is cut off again (a file made
/// for it is removed).
void SaveScanResume(const ScanResume& resume);

}  // namespace quorveln
