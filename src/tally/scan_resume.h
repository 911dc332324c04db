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
// The file is only a cache. A record is trusted only if it is whole, of this version and for the
// same node and path, the log is at least as long as what was scanned, and the fingerprinted
// bytes are unchanged. In every other case, including a failure to read or write the file, the
// whole log is scanned as if there were no file, so deleting it is always safe. It cannot detect
// an edit that keeps the log's length and lies before the last 4096 bytes read.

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
/// otherwise, including when any call fails. The log's position is left undefined.
LogScanState FindScanResume(std::string_view node, std::string_view path, DosHandle log);

/// Stores `resume` in QUORVELN.SCN: over its node's existing record, or over a damaged record,
/// or after the last one. Failures are not reported: the record only saves work, so a failure
/// costs the next run one full scan.
void SaveScanResume(const ScanResume& resume);

}  // namespace quorveln
