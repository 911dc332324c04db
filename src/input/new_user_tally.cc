#include "input/new_user_tally.h"

#include <string>

#include "common/little_endian.h"
#include "errors/report_fatal.h"
#include "input/activity_log_scan.h"
#include "platform/clock.h"
#include "platform/dos_services.h"
#include "platform/environment.h"
#include "platform/io_status.h"
#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "sharedfile/shared_text_file.h"

namespace {

constexpr uint16_t kMaxCount = 0xFFFF;

// Waits for the tally lock. The lock file is opened, or created the first time, and never
// removed: every run must lock the same file for the lock to mean anything.
DosHandle LockTally() {
  std::string name(kTallyLockName);
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().open(name.c_str(), kAccessRead, &handle);
  if (error == kStatusFileNotFound) error = Dos().create(name.c_str(), 0, &handle);
  if (error != 0) RunTimeIoError(error, kTallyLockName);
  error = Dos().lock(handle);
  if (error != 0) {
    Dos().close(handle);
    RunTimeIoError(error, kTallyLockName);
  }
  return handle;
}

void UnlockTally(DosHandle handle) {
  if (uint16_t error = Dos().close(handle)) RunTimeIoError(error, kTallyLockName);
}

// A failed step of writing QUORVELN.TMP: the half-written file goes, QUORVELN.DAT stays.
void CheckTallyWrite(RecordFile& file) {
  if (!IoPending()) return;
  uint16_t status = IoResult();
  if (file.handle != kNoHandle) CloseRecord(file);
  IoResult();
  Dos().remove(file.name.c_str());
  RunTimeIoError(status, file.name);
}

// Called when QUORVELN.DAT is missing. A QUORVELN.TMP with a whole record is then the count of
// a run that stopped between removing QUORVELN.DAT and the rename, and the rename is made now;
// true when it was. A shorter one was cut off while being written, before anything was
// removed, and holds no count: it is left for the next replace to overwrite.
bool FinishInterruptedReplace() {
  RecordFile temp;
  AssignRecord(temp, kTallyTempName, kTallyRecordSize);
  OpenRecordFile(temp);
  uint16_t open_status = IoResult();
  if (open_status == kStatusFileNotFound) return false;
  // It may hold the only copy of the count: anything but its absence ends the run.
  if (open_status != 0) RunTimeIoError(open_status, kTallyTempName);
  uint8_t record[kTallyRecordSize];
  uint32_t whole = ReadRecordsCounted(temp, record, 1);
  CloseRecord(temp);
  CheckIo(kTallyTempName);
  if (whole == 0) return false;
  std::string from(kTallyTempName);
  std::string to(kTallyFileName);
  if (uint16_t error = Dos().rename(from.c_str(), to.c_str())) {
    RunTimeIoError(error, kTallyFileName);
  }
  return true;
}

}  // namespace

void UpdateNewUserTally(uint16_t& new_user_count, std::string_view activity_dir) {
  uint16_t current_month = GetDate().month;
  DosHandle lock = LockTally();
  new_user_count = 0;
  ReadTally(new_user_count, current_month);
  ScanActivityLog(new_user_count, activity_dir);
  WriteTally(new_user_count, current_month);
  UnlockTally(lock);
}

void ReadTally(uint16_t& count, uint16_t current_month) {
  RecordFile file;
  AssignRecord(file, kTallyFileName, kTallyRecordSize);
  OpenRecordFile(file);
  // Only a tally that is not there starts the month afresh. Any other failure to open it
  // (access refused, no handle free) ends the run, since counting from 0 and rewriting the file
  // would throw away the month's count.
  uint16_t open_status = IoResult();
  if (open_status == kStatusFileNotFound) {
    if (!FinishInterruptedReplace()) {
      count = 0;
      return;
    }
    OpenRecordFile(file);
    open_status = IoResult();
  }
  if (open_status != 0) RunTimeIoError(open_status, kTallyFileName);
  uint8_t record[kTallyRecordSize] = {};
  // Uncounted: a file shorter than one record is damage, not an empty tally, and ends the run
  // before anything is rewritten.
  ReadRecords(file, record, 1);
  CloseRecord(file);
  CheckIo(kTallyFileName);
  bool same_month = DecodeUint16Le(record + kTallyMonthOffset) == current_month;
  count = same_month ? DecodeUint16Le(record + kTallyCountOffset) : 0;
}

void ScanActivityLog(uint16_t& count, std::string_view activity_dir) {
  bool new_user = false;
  ShortString<3> node_text = MakeShortString<3>(GetEnvironment("WCNODEID"));
  PadNodeNumber(node_text);
  std::string path = Concat({activity_dir, "ACTIVITY.", node_text.view()});

  SharedTextFile log;
  AssignShared(log, path);
  OpenRead(log);
  if (IoResult() != 0) ReportFatal(Concat({"Error reading ", path, "."}));
  // The log is read through the driver's handle in large blocks rather than line by line: the
  // flag is the same for every log, and a log of gigabytes costs about one reading of it.
  if (uint16_t status = ScanLogForNewUser(log.handle, kLogScanBlockSize, &new_user)) {
    SetIoStatus(status);
  }
  CheckIo(path);
  Close(log);
  CheckIo(path);
  // Stops at the top rather than wrapping to an empty month.
  if (new_user && count < kMaxCount) ++count;
}

void WriteTally(uint16_t count, uint16_t current_month) {
  uint8_t record[kTallyRecordSize];
  EncodeUint16Le(count, record + kTallyCountOffset);
  EncodeUint16Le(current_month, record + kTallyMonthOffset);

  RecordFile file;
  AssignRecord(file, kTallyTempName, kTallyRecordSize);
  CreateRecordFile(file);
  CheckIo(kTallyTempName);
  WriteRecords(file, record, 1);
  CheckTallyWrite(file);
  // On the disk before the old record goes: from the remove on, this file is the only copy.
  CommitRecord(file);
  CheckTallyWrite(file);
  CloseRecord(file);
  CheckTallyWrite(file);

  std::string from(kTallyTempName);
  std::string to(kTallyFileName);
  uint16_t error = Dos().remove(to.c_str());
  if (error != 0 && error != kStatusFileNotFound) {
    // QUORVELN.DAT is still there with the old count.
    Dos().remove(from.c_str());
    RunTimeIoError(error, kTallyFileName);
  }
  // A failed rename leaves QUORVELN.TMP, now the only copy, for the next run to put in place.
  error = Dos().rename(from.c_str(), to.c_str());
  if (error != 0) RunTimeIoError(error, kTallyFileName);
}

void PadNodeNumber(ShortString<3>& node_text) {
  if (node_text.length == 0) Assign(node_text, "001");
  while (node_text.length < 3) Assign(node_text, Concat({"0", node_text.view()}));
}
