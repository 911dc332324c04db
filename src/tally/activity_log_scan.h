#pragma once
// The activity-log scan, which reads in large blocks. A run needs one fact about the log:
// whether the last marker line in its text is the new-user marker. The host never shortens the
// log, and on a busy node it reaches gigabytes. Reading it line by line through the shared
// file's 128-byte buffer costs far more than the reading itself, so the scan reads the handle in
// blocks, finds the end of the text with one byte search per block, and searches each block
// backwards from its end for the last marker line, which is nearly always within the last call
// or two.
//
// The text rules are those of the line reader: a carriage return ends a line, and one line feed
// directly after it is part of the line end; a lone line feed is an ordinary character; the text
// ends at the first Ctrl-Z or at the physical end. A line is a marker line if its first 18
// characters are a marker (tally/new_user_tally.h). So a byte p starts a marker line if the
// marker's 18 bytes are at p, all before the end of the text, and p is either the first byte of
// the file, or follows a carriage return and is not a line feed, or follows a carriage return and
// line feed.

#include <cstdint>

#include "common/cp437.h"
#include "platform/dos_services.h"
#include "platform/log_scan_block.h"

namespace quorveln {

/// Bytes of text carried from one read to the next: the first 17 bytes of a marker that ends in
/// the next read, plus the two bytes before it, which decide whether a line starts there.
inline constexpr uint8_t kLogScanContextSize = 19;

/// How far a scan of a log has got, with enough to resume it in this run or a later one. The
/// context replaces the line reader's state: which line the next byte belongs to, how much of
/// that line's first 18 characters has been seen, and whether a CR just before it is still
/// waiting for its LF.
struct LogScanState {
  FilePosition scanned = 0;  // bytes of the file looked at, a Ctrl-Z that ended the text included
  bool ended = false;        // a Ctrl-Z ended the text: the byte at scanned - 1
  bool new_user = false;     // the last marker line so far is the new-user marker
  uint8_t context_size = 2;
  // The last bytes of the text before `scanned`. The text starts as though a CR LF came
  // before it, so that its first byte starts a line whatever it is.
  uint8_t context[kLogScanContextSize] = {kCarriageReturn, kLineFeed};
};

/// Continues scanning the file open for reading on `handle` from `*state` (a fresh state starts
/// at the beginning), in reads of `block_size` bytes (1 or more), up to the file's length when
/// this call starts. Anything another node appends meanwhile is left for a later run; if the
/// file gets shorter, the text ends where the reads stop. Nothing is read once a Ctrl-Z has ended
/// the text. Returns 0, the DOS error code of a failed seek, or kDosDiskRead (100) if a read
/// fails, in which case `*state` is unusable. The handle stays open at an undefined position.
DosStatus ContinueLogScan(DosHandle handle, uint16_t block_size, LogScanState* state);

/// Scans the whole file: sets `*new_user` if the last marker line of the text is the new-user
/// marker, and clears it if that line is the line-settings marker, if there is no marker line,
/// or on failure. Returns what ContinueLogScan returns.
DosStatus ScanLogForNewUser(DosHandle handle, uint16_t block_size, bool* new_user);

/// Moves the position of `handle` to `offset` from the start of the file.
DosStatus SeekFromStart(DosHandle handle, FilePosition offset);

}  // namespace quorveln
