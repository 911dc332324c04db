#include "sharedfile/shared_text_file.h"

#include <algorithm>
#include <cstring>

#include "common/cp437.h"
#include "platform/file_mode.h"
#include "platform/io_status.h"
#include "sharedfile/set_file_mode.h"

namespace {

constexpr int kMaxLine = 255;

uint16_t g_last_open_error = 0;

// The DOS open and create: a failure leaves no handle and its code in LastOpenError.
DosHandle OpenByName(const std::string& name, uint8_t mode) {
  g_last_open_error = 0;
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().open(name.c_str(), mode, &handle);
  if (error == 0) return handle;
  g_last_open_error = error;
  return kNoHandle;
}

DosHandle CreateByName(const std::string& name) {
  g_last_open_error = 0;
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().create(name.c_str(), 0, &handle);
  if (error == 0) return handle;
  g_last_open_error = error;
  return kNoHandle;
}

// Finds where appended text starts and moves the handle there. Old text files mark their end
// with a Ctrl-Z inside their last 128-byte block, so that block alone is searched; a Ctrl-Z
// further back is data. The file is cut at the mark, so that when the new text is shorter than
// what followed the mark, nothing of the old tail is left after it.
uint16_t FindAppendPosition(SharedTextFile& file) {
  uint32_t length = 0;
  if (uint16_t error = Dos().seek(file.handle, SeekOrigin::kEnd, 0, &length)) return error;
  if (length == 0) return 0;
  uint32_t block_start = (length - 1) / kSharedBufferSize * kSharedBufferSize;
  uint32_t position = 0;
  if (uint16_t error = Dos().seek(file.handle, SeekOrigin::kStart,
                                  static_cast<int32_t>(block_start), &position)) {
    return error;
  }
  uint16_t count = 0;
  if (Dos().read(file.handle, file.buffer, kSharedBufferSize, &count) != 0) {
    return kStatusDiskRead;
  }
  count = std::min(count, kSharedBufferSize);
  const void* mark = std::memchr(file.buffer, kCtrlZ, count);
  uint32_t text_end =
      block_start + (mark == nullptr
                         ? count
                         : static_cast<uint32_t>(static_cast<const uint8_t*>(mark) - file.buffer));
  if (uint16_t error =
          Dos().seek(file.handle, SeekOrigin::kStart, static_cast<int32_t>(text_end), &position)) {
    return error;
  }
  if (text_end >= length) return 0;
  // A write of no bytes sets the file's end at the position.
  uint16_t done = 0;
  if (Dos().write(file.handle, file.buffer, 0, &done) != 0) return kStatusDiskWrite;
  return 0;
}

// A DOS read that fails is never taken for a count: the data ends there, so that no reader can
// go round for ever, and the status tells the caller.
uint16_t SharedRead(SharedTextFile& file) {
  file.buffer_pos = 0;
  file.buffer_end = 0;
  uint16_t done = 0;
  if (Dos().read(file.handle, file.buffer, kSharedBufferSize, &done) != 0) {
    file.read_failed = true;
    return kStatusDiskRead;
  }
  file.buffer_end = std::min(done, kSharedBufferSize);
  return 0;
}

// Writes the waiting bytes, also when there are none: at the close that sets the file's end.
// A short write is how DOS shows a full disk, so it counts as a failure.
uint16_t SharedWrite(SharedTextFile& file) {
  uint16_t count = file.buffer_pos;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  uint16_t done = 0;
  uint16_t error = Dos().write(file.handle, file.buffer, count, &done);
  return error != 0 || done != count ? kStatusDiskWrite : 0;
}

uint16_t SharedClose(SharedTextFile& file) {
  uint16_t error = Dos().close(file.handle);
  file.buffer_pos = 0;
  file.buffer_end = 0;
  SetFileMode(kReadWriteCompat);
  return error;
}

// Opens for the append: the text ends at its Ctrl-Z mark; a file that is not there is created.
// A file that is there but will not open (no handle free, access refused, another node holding
// it) is left alone, since creating it would cut away the text the append was to follow. A file
// that opens but cannot be positioned is closed again.
uint16_t OpenForAppend(SharedTextFile& file) {
  SetFileMode(kReadWriteCompat);
  file.handle = OpenByName(file.name, FileModeByte());
  if (file.handle == kNoHandle) {
    if (g_last_open_error != kStatusFileNotFound) return g_last_open_error;
    file.handle = CreateByName(file.name);
    return 0;
  }
  uint16_t error = FindAppendPosition(file);
  if (error != 0) {
    Dos().close(file.handle);
    file.handle = kNoHandle;
  }
  return error;
}

uint16_t SharedOpen(SharedTextFile& file) {
  file.close = SharedClose;
  uint16_t result = 0;
  switch (file.mode) {
    case SharedMode::kInput:
      SetFileMode(kReadDenyNone);
      file.handle = OpenByName(file.name, FileModeByte());
      file.transfer = SharedRead;
      break;
    case SharedMode::kOutput:
      file.handle = CreateByName(file.name);
      file.transfer = SharedWrite;
      break;
    case SharedMode::kAppendPending:
      result = OpenForAppend(file);
      file.mode = SharedMode::kOutput;
      file.transfer = SharedWrite;
      break;
    default:
      break;
  }
  file.buffer_pos = 0;
  file.buffer_end = 0;
  if (file.handle == kNoHandle && result == 0) {
    // An open that gives no handle is a failure even if DOS gave no code for it.
    result = g_last_open_error != 0 ? g_last_open_error : kStatusInvalidHandle;
  }
  SetFileMode(kReadWriteCompat);
  return result;
}

bool IsOpen(const SharedTextFile& file) {
  return file.mode == SharedMode::kInput || file.mode == SharedMode::kOutput;
}

void OpenShared(SharedTextFile& file, SharedMode mode) {
  if (IoPending()) return;
  if (IsOpen(file)) Close(file);
  if (IoPending()) return;
  if (file.mode != SharedMode::kClosed || file.open == nullptr) {
    SetIoStatus(kStatusNotAssigned);
    return;
  }
  file.mode = mode;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  file.read_failed = false;
  if (uint16_t status = file.open(file)) {
    SetIoStatus(status);
    file.mode = SharedMode::kClosed;
  }
}

bool ReadyForInput(SharedTextFile& file) {
  if (IoPending()) return false;
  if (file.mode != SharedMode::kInput) {
    SetIoStatus(kStatusNotOpenForInput);
    return false;
  }
  return true;
}

// Makes sure a byte waits in the buffer; false at the end of the data or after a failed read.
bool Refill(SharedTextFile& file) {
  if (file.buffer_pos < file.buffer_end) return true;
  if (file.read_failed) return false;
  if (uint16_t status = file.transfer(file)) {
    SetIoStatus(status);
    return false;
  }
  return file.buffer_end > 0;
}

// The number of bytes before the first CR or Ctrl-Z among `count`.
size_t TextSpan(const uint8_t* bytes, size_t count) {
  if (const void* cr = std::memchr(bytes, kCarriageReturn, count)) {
    count = static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes);
  }
  if (const void* mark = std::memchr(bytes, kCtrlZ, count)) {
    count = static_cast<size_t>(static_cast<const uint8_t*>(mark) - bytes);
  }
  return count;
}

// Takes characters into `text` until it holds `limit` or the next one is CR or Ctrl-Z.
void TakeLineText(SharedTextFile& file, size_t limit, std::string& text) {
  while (text.size() < limit && Refill(file)) {
    const uint8_t* next = file.buffer + file.buffer_pos;
    size_t count = std::min<size_t>(file.buffer_end - file.buffer_pos, limit - text.size());
    size_t span = TextSpan(next, count);
    text.append(reinterpret_cast<const char*>(next), span);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + span);
    if (span < count) return;
  }
}

// Moves past the next CR and one LF directly after it; stops before a Ctrl-Z.
void SkipRestOfLine(SharedTextFile& file) {
  while (Refill(file)) {
    const uint8_t* next = file.buffer + file.buffer_pos;
    size_t count = file.buffer_end - file.buffer_pos;
    size_t span = TextSpan(next, count);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + span);
    if (span == count) continue;
    if (next[span] == kCtrlZ) return;
    ++file.buffer_pos;
    if (Refill(file) && file.buffer[file.buffer_pos] == kLineFeed) ++file.buffer_pos;
    return;
  }
}

// Copies the bytes into the buffer, writing it out each time it is full; false when a write
// failed, which leaves the status set.
bool PutBytes(SharedTextFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t count = std::min<size_t>(kSharedBufferSize - file.buffer_pos, bytes.size());
    std::memcpy(file.buffer + file.buffer_pos, bytes.data(), count);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + count);
    bytes.remove_prefix(count);
    if (file.buffer_pos < kSharedBufferSize) continue;
    if (uint16_t status = file.transfer(file)) {
      SetIoStatus(status);
      return false;
    }
  }
  return true;
}

}  // namespace

void AssignShared(SharedTextFile& file, std::string_view name) {
  file = SharedTextFile{};
  file.mode = SharedMode::kClosed;
  file.open = SharedOpen;
  file.name.assign(name);
}

void OpenRead(SharedTextFile& file) { OpenShared(file, SharedMode::kInput); }
void OpenRewrite(SharedTextFile& file) { OpenShared(file, SharedMode::kOutput); }
void OpenAppend(SharedTextFile& file) { OpenShared(file, SharedMode::kAppendPending); }

std::string ReadLine(SharedTextFile& file, int max) {
  std::string text;
  if (!ReadyForInput(file)) return text;
  TakeLineText(file, static_cast<size_t>(std::clamp(max, 1, kMaxLine)), text);
  SkipRestOfLine(file);
  return text;
}

bool AtEnd(SharedTextFile& file) {
  if (!ReadyForInput(file)) return false;
  if (!Refill(file)) return !IoPending();
  return file.buffer[file.buffer_pos] == kCtrlZ;
}

void WriteLine(SharedTextFile& file, std::string_view text) {
  if (IoPending()) return;
  if (file.mode != SharedMode::kOutput) {
    SetIoStatus(kStatusNotOpenForOutput);
    return;
  }
  // Lines reach the file only when the buffer fills or at the close.
  if (PutBytes(file, text)) PutBytes(file, "\r\n");
}

void Close(SharedTextFile& file) {
  if (!IsOpen(file)) {
    SetIoStatus(kStatusNotOpen);
    return;
  }
  // Once a failure is pending nothing more is written, but the handle is not left open.
  if (file.mode == SharedMode::kOutput && !IoPending()) {
    if (uint16_t status = file.transfer(file)) SetIoStatus(status);
  }
  if (uint16_t status = file.close(file)) SetIoStatus(status);
  file.mode = SharedMode::kClosed;
}

uint16_t LastOpenError() { return g_last_open_error; }
