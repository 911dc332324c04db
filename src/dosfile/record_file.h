#pragma once
// Files of fixed-size records on DOS handles: the host's records and the tally. Every operation
// that can fail gives its DosStatus and changes nothing else.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

/// Closes itself when it goes out of scope still open, the close's status unseen.
struct RecordFile {
  std::string name;
  DosHandle handle = kNoHandle;
  uint16_t record_size = 1;
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // A file still open here is on a failure path, whose own failure is the one told.
  ~RecordFile() {
    if (handle != kNoHandle) (void)Dos().close(handle);
  }
};

void AssignRecord(RecordFile& file, std::string_view name, uint16_t record_size);
/// Opens the existing file with `mode`, the DOS access-and-sharing byte (dos_services.h).
DosStatus OpenRecordFile(RecordFile& file, uint8_t mode);
/// Creates the file anew; an existing one is cut to length 0.
DosStatus CreateRecordFile(RecordFile& file);
/// Reads up to `count` records and gives in `*whole` the number of whole records read: a short
/// file is no failure, its bytes fill the front of `buffer`. A failing read is kDosDiskRead.
DosStatus ReadRecordsCounted(RecordFile& file, void* buffer, uint32_t count, uint32_t* whole);
/// Reads exactly `count` records; fewer bytes than that is kDosDiskRead.
DosStatus ReadRecords(RecordFile& file, void* buffer, uint32_t count);
/// Writes `count` records; a failed or short write is kDosDiskWrite.
DosStatus WriteRecords(RecordFile& file, const void* buffer, uint32_t count);
/// Writes what has been written to the file out to the disk (DOS's commit); a failure is
/// kDosDiskWrite, as a failed write is.
DosStatus CommitRecord(RecordFile& file);
/// Closes the handle; the file is closed afterwards even when DOS reports a failure.
DosStatus CloseRecord(RecordFile& file);

}  // namespace quorveln
