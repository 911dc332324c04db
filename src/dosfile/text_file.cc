#include "dosfile/text_file.h"

#include <cstring>

#include "common/cp437.h"
#include "dosfile/end_of_text.h"
#include "dosfile/file_handle.h"

namespace quorveln {

using namespace std::string_view_literals;

namespace {

// A failed status gives kClosed whatever `mode` says, which OpenTextForAppending uses when its
// positioning fails.
DosStatus TakeOpen(TextFile& file, DosStatus opened, TextMode mode) {
  file.buffer_pos = 0;
  file.buffer_end = 0;
  if (opened.failed()) {
    file.mode = TextMode::kClosed;
    return opened;
  }
  file.mode = mode;
  return {};
}

// An open file is closed before it is opened again; a failed close does not affect the new
// open, as with DOS's own text files.
void CloseIfOpen(TextFile& file) {
  if (file.mode != TextMode::kClosed) (void)CloseText(file);
}

// Makes sure the buffer holds at least one byte; sets `*more` to false at the end of the data.
DosStatus FillBuffer(TextFile& file, bool* more) {
  *more = true;
  if (file.buffer_pos < file.buffer_end) return {};
  uint16_t done = 0;
  DosStatus read = Dos().read(file.handle.value, file.buffer, kTextBufferSize, &done);
  // Emptied before the status is checked: after a failed read the mode is still kInput, and the
  // next call asks DOS again.
  file.buffer_pos = 0;
  file.buffer_end = 0;
  *more = false;
  if (read.failed()) return {kDosDiskRead};
  // A successful read of 0 bytes is the physical end, reported as success with `*more` false. The
  // cap keeps `buffer_end` inside the buffer.
  file.buffer_end = done > kTextBufferSize ? kTextBufferSize : done;
  *more = file.buffer_end > 0;
  return {};
}

DosStatus ReadyForInput(const TextFile& file) {
  return {file.mode == TextMode::kInput ? uint16_t{0} : kDosNotOpenForInput};
}

}  // namespace

void AssignText(TextFile& file, std::string_view name) {
  CloseIfOpen(file);
  file.mode = TextMode::kClosed;
  file.buffer_pos = 0;
  file.buffer_end = 0;
  file.name = std::string(name);
}

DosStatus OpenTextForReading(TextFile& file) {
  CloseIfOpen(file);
  DosStatus opened = Dos().open(file.name.c_str(), kOpenReadCompat, &file.handle.value);
  return TakeOpen(file, opened, TextMode::kInput);
}

DosStatus CreateText(TextFile& file) {
  CloseIfOpen(file);
  DosStatus created = Dos().create(file.name.c_str(), 0, &file.handle.value);
  return TakeOpen(file, created, TextMode::kOutput);
}

DosStatus OpenTextForAppending(TextFile& file) {
  CloseIfOpen(file);
  // Opened for reading and writing, because the append reads the tail before it writes.
  DosStatus opened = Dos().open(file.name.c_str(), kOpenReadWriteCompat, &file.handle.value);
  if (opened = TakeOpen(file, opened, TextMode::kOutput); opened.failed()) return opened;
  if (DosStatus placed = EndTextAtFirstCtrlZOfLast128Bytes(file.handle.value); placed.failed()) {
    // The positioning's failure is the one returned, not the close's.
    (void)CloseFileHandle(file.handle);
    return TakeOpen(file, placed, TextMode::kClosed);
  }
  return {};
}

DosStatus ReadText(TextFile& file, int max, std::string* text) {
  text->clear();
  if (DosStatus ready = ReadyForInput(file); ready.failed()) return ready;
  while (static_cast<int>(text->size()) < max) {
    bool more = false;
    if (DosStatus filled = FillBuffer(file, &more); filled.failed()) return filled;
    if (!more) break;
    uint8_t c = file.buffer[file.buffer_pos];
    if (c == kCarriageReturn || c == kCtrlZ) break;
    // Appended as one character of text rather than pushed back: on DOS the run then needs
    // only one of the string's ways of growing.
    text->append(reinterpret_cast<const char*>(&c), 1);
    ++file.buffer_pos;
  }
  return {};
}

DosStatus ReadChar(TextFile& file, uint8_t* c) {
  *c = kCtrlZ;
  if (DosStatus ready = ReadyForInput(file); ready.failed()) return ready;
  bool more = false;
  if (DosStatus filled = FillBuffer(file, &more); filled.failed() || !more) return filled;
  *c = file.buffer[file.buffer_pos];
  if (*c != kCtrlZ) ++file.buffer_pos;
  return {};
}

DosStatus SkipLine(TextFile& file) {
  if (DosStatus ready = ReadyForInput(file); ready.failed()) return ready;
  for (;;) {
    bool more = false;
    if (DosStatus filled = FillBuffer(file, &more); filled.failed() || !more) return filled;
    uint8_t c = file.buffer[file.buffer_pos];
    if (c == kCtrlZ) return {};
    ++file.buffer_pos;
    if (c != kCarriageReturn) continue;
    // The carriage return may have been the buffer's last byte, so a refill can be needed to see
    // whether a line feed follows. If the data ends here, the line end is complete without one.
    if (DosStatus filled = FillBuffer(file, &more); filled.failed() || !more) return filled;
    if (file.buffer[file.buffer_pos] == kLineFeed) ++file.buffer_pos;
    return {};
  }
}

DosStatus WriteText(TextFile& file, std::string_view text) {
  if (file.mode != TextMode::kOutput) return {kDosNotOpenForOutput};
  // Empty text makes no DOS call; a DOS write of 0 bytes would set the file's length to the
  // current position.
  while (!text.empty()) {
    uint16_t chunk = static_cast<uint16_t>(text.size() > kMaxTransfer ? kMaxTransfer : text.size());
    uint16_t done = 0;
    // DOS reports a full disk as a successful write with a short count, so the count is compared
    // too. Chunks already written stay in the file.
    if (Dos().write(file.handle.value, text.data(), chunk, &done).failed() || done != chunk) {
      return {kDosDiskWrite};
    }
    text.remove_prefix(chunk);
  }
  return {};
}

DosStatus WriteLineEnd(TextFile& file) { return WriteText(file, "\r\n"sv); }

DosStatus CloseText(TextFile& file) {
  if (file.mode == TextMode::kClosed) return {kDosNotOpen};
  // Set before the close, so that a failed close is not repeated on the same handle.
  file.mode = TextMode::kClosed;
  return CloseFileHandle(file.handle);
}

}  // namespace quorveln
