#include "dosfile/shared_text_file.h"

#include <algorithm>
#include <cstring>

#include "common/cp437.h"
#include "dosfile/end_of_text.h"
#include "dosfile/file_handle.h"

namespace quorveln {

using namespace std::string_view_literals;

namespace {

constexpr int kMaxLine = 255;
// The append reads the last block into the buffer.
static_assert(kSharedBufferSize == kEndOfTextSearchSize);

// A failed DOS read is never used as a byte count: the data ends there, so that no reader can
// loop for ever.
DosStatus FillFromFile(SharedTextFile& file) {
  file.buffer_pos = 0;
  file.buffer_end = 0;
  uint16_t done = 0;
  if (Dos().read(file.handle.value, file.buffer, kSharedBufferSize, &done).failed()) {
    file.transfer_failed = true;
    return {kDosDiskRead};
  }
  file.buffer_end = std::min(done, kSharedBufferSize);
  return {};
}

// Writes the buffered bytes, even when there are none: at the close, that sets the file's end.
// DOS reports a full disk as a short write, so a short write counts as a failure.
DosStatus WriteBuffer(SharedTextFile& file) {
  uint16_t count = file.buffer_pos;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  uint16_t done = 0;
  if (!Dos().write(file.handle.value, file.buffer, count, &done).failed() && done == count)
    return {};
  file.transfer_failed = true;
  return {kDosDiskWrite};
}

// An open that returns no handle is a failure even if DOS returned no error code.
DosStatus OpenByName(const std::string& name, uint8_t mode, DosHandle* handle) {
  DosStatus opened = Dos().open(name.c_str(), mode, handle);
  if (!opened.failed() && *handle == kNoHandle) opened.code = kDosInvalidHandle;
  return opened;
}

DosStatus CreateByName(const std::string& name, DosHandle* handle) {
  DosStatus created = Dos().create(name.c_str(), 0, handle);
  if (!created.failed() && *handle == kNoHandle) created.code = kDosInvalidHandle;
  return created;
}

// Opens a file for appending after its text, which ends at the Ctrl-Z mark; a missing file is
// created. A file that exists but does not open (no free handle, access refused, another node
// holding it) is left alone, because creating it would erase the text the append should follow.
// A file that opens but cannot be positioned is closed again.
DosStatus OpenAfterText(SharedTextFile& file) {
  DosStatus opened = OpenByName(file.name, kOpenReadWriteCompat, &file.handle.value);
  if (opened.code == kDosFileNotFound) return CreateByName(file.name, &file.handle.value);
  if (opened.failed()) return opened;
  DosStatus placed = EndTextAtFirstCtrlZOfLastBlock(file.handle.value, file.buffer);
  if (placed.failed()) {
    // The positioning's failure is the one returned, not the close's.
    (void)CloseFileHandle(file.handle);
  }
  return placed;
}

bool IsOpen(const SharedTextFile& file) {
  return file.mode == SharedMode::kInput || file.mode == SharedMode::kOutput;
}

enum class OpenKind : uint8_t { kRead, kRewrite, kAppend };

DosStatus OpenShared(SharedTextFile& file, OpenKind kind) {
  if (IsOpen(file)) {
    if (DosStatus closed = CloseShared(file); closed.failed()) return closed;
  }
  if (file.mode != SharedMode::kClosed) return {kDosNotAssigned};
  file.buffer_pos = 0;
  file.buffer_end = 0;
  file.transfer_failed = false;
  DosStatus opened;
  switch (kind) {
    case OpenKind::kRead:
      opened = OpenByName(file.name, kOpenReadDenyNone, &file.handle.value);
      break;
    case OpenKind::kRewrite:
      opened = CreateByName(file.name, &file.handle.value);
      break;
    case OpenKind::kAppend:
      opened = OpenAfterText(file);
      break;
  }
  file.buffer_pos = 0;
  file.buffer_end = 0;
  if (opened.failed()) return opened;
  file.mode = kind == OpenKind::kRead ? SharedMode::kInput : SharedMode::kOutput;
  return {};
}

DosStatus ReadyForInput(const SharedTextFile& file) {
  return {file.mode == SharedMode::kInput ? uint16_t{0} : kDosNotOpenForInput};
}

// Makes sure the buffer holds at least one byte; sets `*more` to false at the end of the data or
// after a failed read.
DosStatus Refill(SharedTextFile& file, bool* more) {
  *more = true;
  if (file.buffer_pos < file.buffer_end) return {};
  *more = false;
  if (file.transfer_failed) return {};
  if (DosStatus filled = FillFromFile(file); filled.failed()) return filled;
  *more = file.buffer_end > 0;
  return {};
}

// Returns the number of bytes before the first CR or Ctrl-Z in the first `count` bytes.
size_t TextSpan(const uint8_t* bytes, size_t count) {
  if (const void* cr = std::memchr(bytes, kCarriageReturn, count)) {
    count = static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes);
  }
  if (const void* mark = std::memchr(bytes, kCtrlZ, count)) {
    count = static_cast<size_t>(static_cast<const uint8_t*>(mark) - bytes);
  }
  return count;
}

// Appends characters to `*text` until it holds `limit` of them or the next one is CR or
// Ctrl-Z.
DosStatus TakeLineText(SharedTextFile& file, size_t limit, std::string* text) {
  while (text->size() < limit) {
    bool more = false;
    if (DosStatus filled = Refill(file, &more); filled.failed() || !more) return filled;
    const uint8_t* next = file.buffer + file.buffer_pos;
    size_t count = std::min<size_t>(file.buffer_end - file.buffer_pos, limit - text->size());
    size_t span = TextSpan(next, count);
    text->append(reinterpret_cast<const char*>(next), span);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + span);
    if (span < count) return {};
  }
  return {};
}

// Skips past the next CR and one LF directly after it; stops before a Ctrl-Z.
DosStatus SkipRestOfLine(SharedTextFile& file) {
  for (;;) {
    bool more = false;
    if (DosStatus filled = Refill(file, &more); filled.failed() || !more) return filled;
    const uint8_t* next = file.buffer + file.buffer_pos;
    size_t count = file.buffer_end - file.buffer_pos;
    size_t span = TextSpan(next, count);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + span);
    if (span == count) continue;
    if (next[span] == kCtrlZ) return {};
    ++file.buffer_pos;
    if (DosStatus filled = Refill(file, &more); filled.failed() || !more) return filled;
    if (file.buffer[file.buffer_pos] == kLineFeed) ++file.buffer_pos;
    return {};
  }
}

// Copies the bytes into the buffer, writing it out each time it is full.
DosStatus PutBytes(SharedTextFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    size_t count = std::min<size_t>(kSharedBufferSize - file.buffer_pos, bytes.size());
    std::memcpy(file.buffer + file.buffer_pos, bytes.data(), count);
    file.buffer_pos = static_cast<uint16_t>(file.buffer_pos + count);
    bytes.remove_prefix(count);
    if (file.buffer_pos < kSharedBufferSize) continue;
    if (DosStatus written = WriteBuffer(file); written.failed()) return written;
  }
  return {};
}

}  // namespace

void AssignShared(SharedTextFile& file, std::string_view name) {
  // An object assigned again while open lets its file go first.
  (void)CloseFileHandle(file.handle);
  file.mode = SharedMode::kClosed;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  file.transfer_failed = false;
  // Made and moved in, not assigned: on DOS the run then links no string replace.
  file.name = std::string(name);
}

DosStatus OpenSharedForReading(SharedTextFile& file) { return OpenShared(file, OpenKind::kRead); }
DosStatus CreateSharedText(SharedTextFile& file) { return OpenShared(file, OpenKind::kRewrite); }
DosStatus OpenSharedForAppending(SharedTextFile& file) {
  return OpenShared(file, OpenKind::kAppend);
}

DosStatus ReadLine(SharedTextFile& file, int max, std::string* line) {
  line->clear();
  if (DosStatus ready = ReadyForInput(file); ready.failed()) return ready;
  DosStatus taken = TakeLineText(file, static_cast<size_t>(std::clamp(max, 1, kMaxLine)), line);
  if (taken.failed()) return taken;
  return SkipRestOfLine(file);
}

DosStatus AtEnd(SharedTextFile& file, bool* at_end) {
  *at_end = false;
  if (DosStatus ready = ReadyForInput(file); ready.failed()) return ready;
  bool more = false;
  if (DosStatus filled = Refill(file, &more); filled.failed()) return filled;
  *at_end = !more || file.buffer[file.buffer_pos] == kCtrlZ;
  return {};
}

DosStatus WriteLine(SharedTextFile& file, std::string_view text) {
  if (file.mode != SharedMode::kOutput) return {kDosNotOpenForOutput};
  if (file.transfer_failed) return {kDosDiskWrite};
  // Lines are written to the file only when the buffer fills or at the close.
  if (DosStatus put = PutBytes(file, text); put.failed()) return put;
  return PutBytes(file, "\r\n"sv);
}

DosStatus CloseShared(SharedTextFile& file) {
  if (!IsOpen(file)) return {kDosNotOpen};
  DosStatus status;
  // After a failed write nothing more is written, but the handle is still closed.
  if (file.mode == SharedMode::kOutput && !file.transfer_failed) status = WriteBuffer(file);
  DosStatus closed = CloseFileHandle(file.handle);
  if (!status.failed()) status = closed;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  file.mode = SharedMode::kClosed;
  return status;
}

}  // namespace quorveln
