/*
 * Moves whole records between memory and a DOS handle. AssignRecord resets the struct, an open or
 * create fills in the handle, the transfers turn a record count into bytes and loop over DOS
 * calls, and CloseRecord gives the handle up. A failure goes into the shared pending status, which
 * stops later opens, transfers and closes until it is read.
 */
#include "platform/record_file.h"

#include "platform/file_mode.h"
#include "platform/io_status.h"

namespace {

// DOS transfer counts are 16 bits wide, so larger transfers are split: 70000 bytes go as 32768,
// 32768 and 4464.
constexpr uint32_t kMaxTransfer = 0x8000;

bool ReadyForTransfer(const RecordFile& file) {
  if (IoPending()) return false;
  if (file.handle == kNoHandle) {
    SetIoStatus(kStatusNotOpen);
    return false;
  }
  return true;
}

void TakeOpenResult(RecordFile& file, uint16_t error) {
  if (error != 0) {
    // Whatever the failed call stored here, later transfers must see the file as not open.
    file.handle = kNoHandle;
    SetIoStatus(error);
  }
}

}  // namespace

void AssignRecord(RecordFile& file, std::string_view name, uint16_t record_size) {
  file = RecordFile{};
  file.name = std::string(name);
  // ReadRecordsCounted divides by the record size, so 0 must not get in.
  file.record_size = record_size == 0 ? 1 : record_size;
}

void OpenRecordFile(RecordFile& file) {
  if (IoPending()) return;
  if (file.handle != kNoHandle) CloseRecord(file);
  TakeOpenResult(file, Dos().open(file.name.c_str(), FileModeByte(), &file.handle));
}

void CreateRecordFile(RecordFile& file) {
  if (IoPending()) return;
  if (file.handle != kNoHandle) CloseRecord(file);
  TakeOpenResult(file, Dos().create(file.name.c_str(), 0, &file.handle));
}

uint32_t ReadRecordsCounted(RecordFile& file, void* buffer, uint32_t count) {
  if (!ReadyForTransfer(file)) return 0;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  uint32_t wanted = count * file.record_size;
  uint32_t got = 0;
  while (got < wanted) {
    uint32_t left = wanted - got;
    uint16_t chunk = static_cast<uint16_t>(left > kMaxTransfer ? kMaxTransfer : left);
    uint16_t done = 0;
    if (Dos().read(file.handle, bytes + got, chunk, &done) != 0) {
      SetIoStatus(kStatusDiskRead);
      return 0;
    }
    // A short read goes round again; only a read of 0 bytes is the end of the file.
    if (done == 0) break;
    got += done > chunk ? chunk : done;
  }
  // Drops a partial record from the count: 250 bytes of 100-byte records give 2.
  return got / file.record_size;
}

void ReadRecords(RecordFile& file, void* buffer, uint32_t count) {
  uint32_t whole = ReadRecordsCounted(file, buffer, count);
  if (!IoPending() && whole < count) SetIoStatus(kStatusDiskRead);
}

void WriteRecords(RecordFile& file, const void* buffer, uint32_t count) {
  if (!ReadyForTransfer(file)) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t wanted = count * file.record_size;
  uint32_t put = 0;
  while (put < wanted) {
    uint32_t left = wanted - put;
    uint16_t chunk = static_cast<uint16_t>(left > kMaxTransfer ? kMaxTransfer : left);
    uint16_t done = 0;
    if (Dos().write(file.handle, bytes + put, chunk, &done) != 0 || done != chunk) {
      SetIoStatus(kStatusDiskWrite);
      return;
    }
    put += chunk;
  }
}

void CommitRecord(RecordFile& file) {
  if (!ReadyForTransfer(file)) return;
  if (Dos().commit(file.handle) != 0) SetIoStatus(kStatusDiskWrite);
}

void CloseRecord(RecordFile& file) {
  if (IoPending()) return;
  if (file.handle == kNoHandle) {
    SetIoStatus(kStatusNotOpen);
    return;
  }
  uint16_t error = Dos().close(file.handle);
  // Forgotten even when the close failed, so the handle is not used or closed again.
  file.handle = kNoHandle;
  if (error != 0) SetIoStatus(error);
}
