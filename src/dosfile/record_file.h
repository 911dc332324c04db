#pragma once
// Files of fixed-size records on DOS handles: the host's records and the tally. Every operation
// that can fail returns a DosStatus and changes nothing else.

#include <cstdint>
#include <string>
#include <string_view>

#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "platform/dos_services.h"

namespace quorveln {

struct RecordFile {
  std::string name;
  FileHandle handle;
  uint16_t record_size = 1;
};

void AssignRecord(RecordFile& file, std::string_view name, uint16_t record_size);
/// Opens the existing file with `mode`, the DOS access-and-sharing byte (dos_services.h).
DosStatus OpenRecordFile(RecordFile& file, uint8_t mode);
/// Creates the file anew; an existing one is cut to length 0.
DosStatus CreateRecordFile(RecordFile& file);
/// Reads up to `count` records and sets `*whole` to the number of whole records read. A short
/// file is not a failure: its bytes fill the start of `buffer`. A failed read is kDosDiskRead.
DosStatus ReadRecordsCounted(RecordFile& file, void* buffer, uint32_t count, uint32_t* whole);
/// Reads exactly `count` records; fewer bytes than that is kDosDiskRead.
DosStatus ReadRecords(RecordFile& file, void* buffer, uint32_t count);
/// Writes `count` records; a failed or short write is kDosDiskWrite.
DosStatus WriteRecords(RecordFile& file, const void* buffer, uint32_t count);
/// Flushes what has been written to the file out to the disk (DOS's commit); a failure is
/// kDosDiskWrite, like a failed write.
DosStatus CommitRecord(RecordFile& file);
/// Closes the handle; the file counts as closed afterwards even if DOS reports a failure.
DosStatus CloseRecord(RecordFile& file);

}  // namespace quorveln
