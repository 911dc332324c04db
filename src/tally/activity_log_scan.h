#pragma once
// The activity-log scan, read in large blocks. A run needs one bit of a log that the host never
// shortens and that reaches gigabytes on a busy node: whether the marker line seen last in its
// text is the new-user marker. Reading it line by line through the shared driver's 128-byte
// buffer costs far more than the reading itself, so the scan reads the open handle in blocks,
// finds the end of the text with one byte search per block and looks for the last marker line
// of each block backwards from its end, where it nearly always sits within a call or two.
//
// The text rules are those of the line reader: a carriage return ends a line and one line feed
// directly after it belongs to the line end; a lone line feed is an ordinary character; the text
// ends at the first Ctrl-Z or the physical end. A line is a marker line when its first 18
// characters are a marker (tally/new_user_tally.h), so a byte p starts a marker line when the
// marker's 18 bytes stand at p, all before the end of the text, and p is the first byte of the
// file, or follows a carriage return and is no line feed, or is the byte after a carriage return
// and line feed.

#include <cstdint>

#include "common/cp437.h"
#include "platform/dos_services.h"
#include "platform/log_scan_block.h"

namespace quorveln {

/// Bytes of the text carried from one read to the next: the first 17 bytes of a marker that ends
/// in the next read, and the two before it, which decide whether a line starts there.
inline constexpr uint8_t kLogScanContextSize = 19;

/// How far a scan of a log has come: enough to go on from there, in this run or a later one.
/// The context stands for the line reader's state: the line the next byte belongs to, how much
/// of its first 18 characters has been seen, and whether a CR just before it still waits for
/// its LF.
struct LogScanState {
  FilePosition scanned = 0;  // bytes of the file looked at, a Ctrl-Z that ended the text included
  bool ended = false;        // a Ctrl-Z ended the text: the byte at scanned - 1
  bool new_user = false;     // the last marker line so far is the new-user marker
  uint8_t context_size = 2;
  // The last bytes of the text before `scanned`. The text starts as though a CR LF came
  // before it, so that its first byte starts a line whatever it is.
  uint8_t context[kLogScanContextSize] = {kCarriageReturn, kLineFeed};
};

/// Goes on with the scan of the file open for reading on `handle` from `*state` (a fresh state
/// scans from the start), in reads of `block_size` bytes (1 or more), up to the length the file
/// has when this call starts: what another node appends meanwhile is left for a later run, and
/// a file that gets shorter ends the text where the reads stop. Nothing is read once a Ctrl-Z
/// has ended the text. Gives 0; the DOS error code of a failed seek; kDosDiskRead (100) when a
/// read fails, which leaves `*state` of no use. The handle is left open, its position anywhere.
DosStatus ContinueLogScan(DosHandle handle, uint16_t block_size, LogScanState* state);

/// The whole scan: sets `*new_user` when the last marker line of the text is the new-user
/// marker, clears it when that is the line-settings marker, when there is none and on failure.
/// Gives what ContinueLogScan gives.
DosStatus ScanLogForNewUser(DosHandle handle, uint16_t block_size, bool* new_user);

/// Moves the position of `handle` to `offset` from the start of the file.
DosStatus SeekFromStart(DosHandle handle, FilePosition offset);

}  // namespace quorveln
