#pragma once
// Where each node's last run stopped reading its activity log, so that the next run reads only
// what the host has written since: QUORVELN.SCN in the current directory, one record of 128
// bytes per node, little-endian, in any order:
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
// The file is a cache and never the truth. A record is believed only when it is whole, of this
// version, for the same node and path, the log is at least as long as what was scanned and its
// fingerprinted bytes are unchanged; anything else, a failure to read or write the file
// included, means the whole log is scanned, as if there were no file. Deleting it is always
// safe. It cannot see an edit in place, of the same length, before the last 4096 bytes read.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "platform/dos_services.h"
#include "tally/activity_log_scan.h"

namespace quorveln {

inline constexpr std::string_view kScanResumeFileName = "QUORVELN.SCN";
inline constexpr uint16_t kScanResumeRecordSize = 128;
// The records a run looks through: more nodes than any host has, and a bound on the time a
// damaged or foreign file can cost.
inline constexpr uint16_t kMaxScanResumeRecords = 1024;
inline constexpr uint16_t kFingerprintSpan = 4096;

/// What a run leaves for the next one on its node.
struct ScanResume {
  bool known = false;  // the rest holds a stop worth recording
  ShortString<3> node;
  std::string path;
  LogScanState state;
  uint32_t fingerprint = 0;
};

/// FNV-1a of `size` bytes, continuing from `hash` (2166136261 to start).
uint32_t HashBytes(uint32_t hash, const uint8_t* bytes, size_t size);

/// The fingerprint of the `kFingerprintSpan` bytes of the log open on `log` that end at `end`
/// (all of them, when fewer); false when a seek or read fails or finds fewer bytes.
bool FingerprintLog(DosHandle log, FilePosition end, uint32_t* fingerprint);

/// The 128 bytes of `resume`'s record.
void EncodeScanResume(const ScanResume& resume, uint8_t* record);

/// The record in `record` when it is whole and of this version; false otherwise.
bool DecodeScanResume(const uint8_t* record, ScanResume* resume);

/// Where the scan of the log at `path`, open on `log`, may go on from: the stop of `node`'s
/// record in QUORVELN.SCN when it holds for the log as it is now; a fresh start otherwise, and
/// whenever a call on the way fails. The log's position is left anywhere.
LogScanState FindScanResume(std::string_view node, std::string_view path, DosHandle log);

/// Puts `resume` in its node's record of QUORVELN.SCN: over that record, in place, or over a
/// damaged one, or after the last. Nothing is reported: the record only ever saves work, so a
/// failure costs the next run one whole scan.
void SaveScanResume(const ScanResume& resume);

}  // namespace quorveln
