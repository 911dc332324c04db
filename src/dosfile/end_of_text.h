#pragma once
// Where appended text starts. Old DOS text files end their text with a Ctrl-Z, and an append
// writes over that mark, cutting the file there, so that callers never see text after an end
// mark. The two kinds of text file look for the mark in different places, and each keeps its
// own rule because files already on the host were written by the one or the other:
// - the ordinary text file (the error log) searches the file's last 128 bytes, wherever they
//   start, as DOS's own text files do;
// - the shared text file (display file 2 appended to display file 1) searches the last whole
//   128-byte block, counted from the start of the file, as its driver reads in blocks; a Ctrl-Z
//   before that block is data.
// Both leave the position at the end of the text. A failed read is kDosDiskRead.

#include <cstdint>

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

inline constexpr uint16_t kEndOfTextSearchSize = 128;

/// The ordinary text file's rule: cuts at the first Ctrl-Z in the last 128 bytes, or else
/// moves to the end; a failed write that cuts is returned as DOS gave it.
DosStatus EndTextAtFirstCtrlZOfLast128Bytes(DosHandle handle);

/// The shared text file's rule: cuts at the first Ctrl-Z of the last 128-byte block, using
/// `block` (128 bytes) to read it; a failed cut is kDosDiskWrite.
DosStatus EndTextAtFirstCtrlZOfLastBlock(DosHandle handle, uint8_t* block);

}  // namespace quorveln
