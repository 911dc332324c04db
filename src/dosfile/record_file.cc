/*
 * Moves whole records between memory and a DOS handle, splitting each transfer into chunks of at
 * most kMaxTransfer bytes because a DOS call takes a 16-bit byte count. AssignRecord sets the name
 * and record size that later calls use, opening or creating fills the handle, and reads, writes,
 * commits and closes check that handle before they touch DOS.
 */
#include "dosfile/record_file.h"

#include "dosfile/file_handle.h"

namespace quorveln {

namespace {

DosStatus ReadyForTransfer(const RecordFile& file) {
  return {file.handle.value == kNoHandle ? kDosNotOpen : uint16_t{0}};
}

// A file that is opened again is closed first; a failure of that close does not affect the new
// open.
void CloseIfOpen(RecordFile& file) {
  if (file.handle.value != kNoHandle) (void)CloseRecord(file);
}

}  // namespace

void AssignRecord(RecordFile& file, std::string_view name, uint16_t record_size) {
  CloseIfOpen(file);
  file.name = std::string(name);
  // A size of 0 becomes 1, so the division by record_size in ReadRecordsCounted is defined.
  file.record_size = record_size == 0 ? 1 : record_size;
}

DosStatus OpenRecordFile(RecordFile& file, uint8_t mode) {
  CloseIfOpen(file);
  return Dos().open(file.name.c_str(), mode, &file.handle.value);
}

DosStatus CreateRecordFile(RecordFile& file) {
  CloseIfOpen(file);
  return Dos().create(file.name.c_str(), 0, &file.handle.value);
}

DosStatus ReadRecordsCounted(RecordFile& file, void* buffer, uint32_t count, uint32_t* whole) {
  *whole = 0;
  if (DosStatus ready = ReadyForTransfer(file); ready.failed()) return ready;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint32_t wanted = count * file.record_size;
  // Counts bytes, not records: with 10-byte records, 25 bytes read give *whole = 2, and the last 5
  // bytes stay in the buffer uncounted.
  uint32_t got = 0;
  while (got < wanted) {
    uint32_t left = wanted - got;
    uint16_t chunk = static_cast<uint16_t>(left > kMaxTransfer ? kMaxTransfer : left);
    uint16_t done = 0;
    if (Dos().read(file.handle.value, bytes + got, chunk, &done).failed()) return {kDosDiskRead};
    // A successful read of 0 bytes is the end of the file; without this exit the loop would never
    // finish.
    if (done == 0) break;
    got += done > chunk ? chunk : done;
  }
  *whole = got / file.record_size;
  return {};
}

DosStatus ReadRecords(RecordFile& file, void* buffer, uint32_t count) {
  uint32_t whole = 0;
  if (DosStatus read = ReadRecordsCounted(file, buffer, count, &whole); read.failed()) return read;
  return {whole < count ? kDosDiskRead : uint16_t{0}};
}

DosStatus WriteRecords(RecordFile& file, const void* buffer, uint32_t count) {
  if (DosStatus ready = ReadyForTransfer(file); ready.failed()) return ready;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t wanted = count * file.record_size;
  uint32_t put = 0;
  while (put < wanted) {
    uint32_t left = wanted - put;
    uint16_t chunk = static_cast<uint16_t>(left > kMaxTransfer ? kMaxTransfer : left);
    uint16_t done = 0;
    // DOS reports a full disk as a successful call with a short count, so the count is compared as
    // well.
    if (Dos().write(file.handle.value, bytes + put, chunk, &done).failed() || done != chunk) {
      return {kDosDiskWrite};
    }
    put += chunk;
  }
  return {};
}

DosStatus CommitRecord(RecordFile& file) {
  if (DosStatus ready = ReadyForTransfer(file); ready.failed()) return ready;
  return {Dos().commit(file.handle.value).failed() ? kDosDiskWrite : uint16_t{0}};
}

DosStatus CloseRecord(RecordFile& file) {
  if (DosStatus ready = ReadyForTransfer(file); ready.failed()) return ready;
  return CloseFileHandle(file.handle);
}

}  // namespace quorveln
