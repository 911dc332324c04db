/*
 * Both functions get the length by seeking to the end, read the file's tail, search it for the
 * first Ctrl-Z and, if there is one, seek back to it and write zero bytes to cut the file there.
 * They differ in where the search starts and in whose buffer holds the tail. An empty file returns
 * at once, already positioned at 0.
 */
#include "dosfile/end_of_text.h"

#include <algorithm>
#include <cstring>

#include "common/cp437.h"

namespace quorveln {

DosStatus EndTextAtFirstCtrlZOfLast128Bytes(DosHandle handle) {
  FilePosition length = 0;
  if (DosStatus sought = Dos().seek(handle, SeekOrigin::kEnd, 0, &length); sought.failed()) {
    return sought;
  }
  if (length == 0) return {};
  // A 300-byte file is searched from 172; one of 128 bytes or fewer, from 0, as the unsigned
  // subtraction would otherwise wrap.
  FilePosition start = length > kEndOfTextSearchSize ? length - kEndOfTextSearchSize : 0;
  FilePosition position = 0;
  if (DosStatus sought =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(start), &position);
      sought.failed()) {
    return sought;
  }
  uint8_t tail[kEndOfTextSearchSize];
  uint16_t done = 0;
  if (Dos().read(handle, tail, static_cast<uint16_t>(length - start), &done).failed()) {
    return {kDosDiskRead};
  }
  const void* mark = std::memchr(tail, kCtrlZ, done);
  if (mark == nullptr) return Dos().seek(handle, SeekOrigin::kEnd, 0, &position);
  FilePosition cut = start + static_cast<FilePosition>(static_cast<const uint8_t*>(mark) - tail);
  if (DosStatus sought =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(cut), &position);
      sought.failed()) {
    return sought;
  }
  uint16_t written = 0;
  return Dos().write(handle, tail, 0, &written);
}

DosStatus EndTextAtFirstCtrlZOfLastBlock(DosHandle handle, uint8_t* block) {
  FilePosition length = 0;
  if (DosStatus sought = Dos().seek(handle, SeekOrigin::kEnd, 0, &length); sought.failed()) {
    return sought;
  }
  if (length == 0) return {};
  // Subtracting 1 keeps a full last block in the search: length 256 gives 128, not an empty block
  // at 256. Length 300 gives 256.
  FilePosition block_start = (length - 1) / kEndOfTextSearchSize * kEndOfTextSearchSize;
  FilePosition position = 0;
  if (DosStatus sought =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(block_start), &position);
      sought.failed()) {
    return sought;
  }
  uint16_t count = 0;
  if (Dos().read(handle, block, kEndOfTextSearchSize, &count).failed()) {
    return {kDosDiskRead};
  }
  // Keeps the search inside the caller's 128-byte block, whatever count the read reports.
  count = std::min(count, kEndOfTextSearchSize);
  const void* mark = std::memchr(block, kCtrlZ, count);
  FilePosition text_end =
      block_start + (mark == nullptr
                         ? count
                         : static_cast<FilePosition>(static_cast<const uint8_t*>(mark) - block));
  if (DosStatus sought =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(text_end), &position);
      sought.failed()) {
    return sought;
  }
  // With length 300 and no mark, 256 + 44 reaches the end, so nothing is written.
  if (text_end >= length) return {};
  // Writing zero bytes moves the file's end to the current position.
  uint16_t done = 0;
  if (Dos().write(handle, block, 0, &done).failed()) return {kDosDiskWrite};
  return {};
}

}  // namespace quorveln
