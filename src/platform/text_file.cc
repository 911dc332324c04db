/*
 * Reads text through a buffer and writes it straight to a DOS handle. An open or create sets the
 * mode and empties the buffer; the reading functions then share buffer_pos and refill through
 * FillBuffer. Ctrl-Z ends the text and is not stepped over, so every later read meets it again.
 * ReadText stops before a carriage return, so SkipLine has to follow it to reach the next line.
 */
#include "platform/text_file.h"

#include <cstring>

#include "common/cp437.h"
#include "platform/io_status.h"

namespace {

// The platform's own text files open for reading in compatibility mode, read-only, whatever
// the FileModeByte holds.
constexpr uint8_t kTextReadMode = 0x00;
// Read and write access, because PositionForAppend reads the tail before anything is written.
constexpr uint8_t kTextAppendMode = 0x02;
constexpr uint32_t kAppendSearchSize = 128;

// The common last step of the opens. It empties the buffer first, so that bytes left from an
// earlier opening are not read as the new file's.
bool OpenForText(TextFile& file, uint16_t error, TextMode mode) {
  file.buffer_pos = 0;
  file.buffer_end = 0;
  if (error != 0) {
    file.handle = kNoHandle;
    file.mode = TextMode::kClosed;
    SetIoStatus(error);
    return false;
  }
  file.mode = mode;
  return true;
}

// The test matters: CloseText on a closed file would set the not-open status and spoil the open
// that follows.
void CloseIfOpen(TextFile& file) {
  if (file.mode != TextMode::kClosed) CloseText(file);
}

// Makes sure a byte is waiting in the buffer; false at the end of the data. A failing read sets
// the disk read status and counts as the end, so no caller can loop on it.
bool FillBuffer(TextFile& file) {
  if (file.buffer_pos < file.buffer_end) return true;
  uint16_t done = 0;
  uint16_t error = Dos().read(file.handle, file.buffer, kTextBufferSize, &done);
  file.buffer_pos = 0;
  file.buffer_end = 0;
  if (error != 0) {
    SetIoStatus(kStatusDiskRead);
    return false;
  }
  // The clamp keeps buffer_pos inside the buffer whatever count comes back.
  file.buffer_end = done > kTextBufferSize ? kTextBufferSize : done;
  return file.buffer_end > 0;
}

bool ReadyForInput(TextFile& file) {
  if (IoPending()) return false;
  if (file.mode != TextMode::kInput) {
    SetIoStatus(kStatusNotOpenForInput);
    return false;
  }
  return true;
}

// Cuts the file at the first Ctrl-Z among its last 128 bytes, then leaves the position at the
// end, so that appended text follows the text and not an old end-of-file mark.
uint16_t PositionForAppend(DosHandle handle) {
  uint32_t length = 0;
  if (uint16_t error = Dos().seek(handle, SeekOrigin::kEnd, 0, &length)) return error;
  if (length == 0) return 0;
  // A file of 1000 bytes is searched from 872, one of 50 bytes from 0.
  uint32_t start = length > kAppendSearchSize ? length - kAppendSearchSize : 0;
  uint32_t position = 0;
  if (uint16_t error =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<int32_t>(start), &position)) {
    return error;
  }
  uint8_t tail[kAppendSearchSize];
  uint16_t done = 0;
  if (Dos().read(handle, tail, static_cast<uint16_t>(length - start), &done) != 0) {
    return kStatusDiskRead;
  }
  const void* mark = std::memchr(tail, kCtrlZ, done);
  if (mark == nullptr) return Dos().seek(handle, SeekOrigin::kEnd, 0, &position);
  // The mark's index in the tail becomes a file offset: index 100 in a tail that starts at 872
  // cuts at 972.
  uint32_t cut = start + static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - tail);
  if (uint16_t error =
          Dos().seek(handle, SeekOrigin::kStart, static_cast<int32_t>(cut), &position)) {
    return error;
  }
  uint16_t written = 0;
  // A DOS write of 0 bytes sets the file's length to the current position. That drops the mark and
  // all after it, and leaves the position at the new end.
  return Dos().write(handle, tail, 0, &written);
}

}  // namespace

void AssignText(TextFile& file, std::string_view name) {
  file = TextFile{};
  file.name = std::string(name);
}

void OpenTextForReading(TextFile& file) {
  if (IoPending()) return;
  CloseIfOpen(file);
  uint16_t error = Dos().open(file.name.c_str(), kTextReadMode, &file.handle);
  OpenForText(file, error, TextMode::kInput);
}

void CreateText(TextFile& file) {
  if (IoPending()) return;
  CloseIfOpen(file);
  uint16_t error = Dos().create(file.name.c_str(), 0, &file.handle);
  OpenForText(file, error, TextMode::kOutput);
}

void OpenTextForAppending(TextFile& file) {
  if (IoPending()) return;
  CloseIfOpen(file);
  uint16_t error = Dos().open(file.name.c_str(), kTextAppendMode, &file.handle);
  if (!OpenForText(file, error, TextMode::kOutput)) return;
  if (uint16_t position_error = PositionForAppend(file.handle)) {
    // Closed directly rather than with CloseText, so that an error from the close cannot take the
    // place of the position error.
    Dos().close(file.handle);
    OpenForText(file, position_error, TextMode::kClosed);
  }
}

std::string ReadText(TextFile& file, int max) {
  std::string text;
  if (!ReadyForInput(file)) return text;
  // The length is tested first, so a full text causes no further read; a max of 0 or less gives
  // empty text.
  while (static_cast<int>(text.size()) < max && FillBuffer(file)) {
    uint8_t c = file.buffer[file.buffer_pos];
    if (c == kCarriageReturn || c == kCtrlZ) break;
    text.push_back(static_cast<char>(c));
    ++file.buffer_pos;
  }
  return text;
}

uint8_t ReadChar(TextFile& file) {
  if (!ReadyForInput(file) || !FillBuffer(file)) return kCtrlZ;
  uint8_t c = file.buffer[file.buffer_pos];
  // Leaving Ctrl-Z in the buffer makes every further call return it too.
  if (c != kCtrlZ) ++file.buffer_pos;
  return c;
}

void SkipLine(TextFile& file) {
  if (!ReadyForInput(file)) return;
  while (FillBuffer(file)) {
    uint8_t c = file.buffer[file.buffer_pos];
    if (c == kCtrlZ) return;
    ++file.buffer_pos;
    if (c == kCarriageReturn) {
      // The line feed may be the first byte of the next block, so the buffer is filled again
      // before looking. A carriage return without one also ends the line.
      if (FillBuffer(file) && file.buffer[file.buffer_pos] == kLineFeed) ++file.buffer_pos;
      return;
    }
  }
}

bool AtEndText(TextFile& file) {
  if (!ReadyForInput(file)) return false;
  // No byte and no pending status is the true end; a failed read has set a status and gives false.
  if (!FillBuffer(file)) return !IoPending();
  return file.buffer[file.buffer_pos] == kCtrlZ;
}

void WriteText(TextFile& file, std::string_view text) {
  if (IoPending()) return;
  if (file.mode != TextMode::kOutput) {
    SetIoStatus(kStatusNotOpenForOutput);
    return;
  }
  // Empty text must not reach DOS, where a write of 0 bytes would cut the file at the current
  // position.
  while (!text.empty()) {
    uint16_t chunk = static_cast<uint16_t>(text.size() > 0x8000 ? 0x8000 : text.size());
    uint16_t done = 0;
    uint16_t error = Dos().write(file.handle, text.data(), chunk, &done);
    if (error != 0 || done != chunk) {
      SetIoStatus(kStatusDiskWrite);
      return;
    }
    text.remove_prefix(chunk);
  }
}

void WriteLineEnd(TextFile& file) { WriteText(file, "\r\n"); }

void CloseText(TextFile& file) {
  if (IoPending()) return;
  if (file.mode == TextMode::kClosed) {
    SetIoStatus(kStatusNotOpen);
    return;
  }
  uint16_t error = Dos().close(file.handle);
  // Cleared before the error is looked at, so a failed close also leaves the file closed and it
  // can be opened again once the status is read.
  file.mode = TextMode::kClosed;
  file.handle = kNoHandle;
  if (error != 0) SetIoStatus(error);
}
