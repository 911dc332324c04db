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
// characters are a marker (input/new_user_tally.h), so a byte p starts a marker line when the
// marker's 18 bytes stand at p, all before the end of the text, and p is the first byte of the
// file, or follows a carriage return and is no line feed, or is the byte after a carriage return
// and line feed.

#include <cstdint>

#include "platform/dos_services.h"
#include "platform/log_scan_block.h"

/// Reads the file open for reading on `handle` from its start, in reads of `block_size` bytes
/// (1 or more), and sets `*new_user` when the last marker line of its text is the new-user
/// marker, clears it when that is the line-settings marker or there is none. Only the bytes the
/// file holds when the scan starts are read: what another node appends meanwhile is left for a
/// later run, and a file that gets shorter ends the text where the reads stop. Gives 0; the
/// DOS error code of a failed seek; kDosDiskRead (100) when a read fails, which ends the scan
/// with `*new_user` cleared. The handle is left open, its position anywhere.
DosStatus ScanLogForNewUser(DosHandle handle, uint16_t block_size, bool* new_user);
