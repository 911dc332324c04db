#pragma once
// The platform's record files: a file of fixed-size records, opened with the FileModeByte.
// Every operation does nothing while a status is pending and sets the status when it fails.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_services.h"

struct RecordFile {
  std::string name;
  DosHandle handle = kNoHandle;
  uint16_t record_size = 1;
};

void AssignRecord(RecordFile& file, std::string_view name, uint16_t record_size);
/// Opens the existing file with the FileModeByte as the DOS open mode.
void OpenRecordFile(RecordFile& file);
/// Creates the file anew; an existing one is cut to length 0.
void CreateRecordFile(RecordFile& file);
/// Reads up to `count` records and gives the number of whole records read: a short file is no
/// failure, its bytes fill the front of `buffer`. A failing read sets status 100.
uint32_t ReadRecordsCounted(RecordFile& file, void* buffer, uint32_t count);
/// Reads exactly `count` records; fewer bytes than that set status 100.
void ReadRecords(RecordFile& file, void* buffer, uint32_t count);
/// Writes `count` records; a failed or short write sets status 101.
void WriteRecords(RecordFile& file, const void* buffer, uint32_t count);
/// Writes what has been written to the file out to the disk (DOS's commit); a failure sets
/// status 101, as a failed write does.
void CommitRecord(RecordFile& file);
void CloseRecord(RecordFile& file);
