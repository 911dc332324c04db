#include "tally/new_user_tally.h"

#include <cstring>
#include <string>

#include "common/little_endian.h"
#include "dosfile/file_handle.h"
#include "dosfile/lock_file.h"
#include "dosfile/record_file.h"
#include "dosfile/shared_text_file.h"
#include "platform/clock.h"
#include "platform/dos_services.h"
#include "platform/environment.h"
#include "tally/activity_log_scan.h"

namespace quorveln {

namespace {

constexpr uint16_t kMaxCount = 0xFFFF;

// Handles a failed step while writing QUORVELN.TMP: the half-written file is removed and
// QUORVELN.DAT is kept. An open temporary is closed first, ignoring the close's result.
RunFailure AbandonTempFile(RecordFile& file, DosStatus failure) {
  if (file.handle.value != kNoHandle) (void)CloseRecord(file);
  // The run reports this failure; if the temporary cannot be removed, the next run deals with it.
  (void)Dos().remove(file.name.c_str());
  return RunTimeError(failure.code, file.name);
}

// Reads the first record of `name` into `record`; `*found` is false if there is no such file.
// With `counted`, a file shorter than a record is not a failure and leaves `*whole` at 0. If the
// file exists but cannot be opened, its DOS error goes in `*open_error` and nothing is read.
RunFailure ReadTallyRecord(std::string_view name, bool counted, uint8_t* record, bool* found,
                           uint32_t* whole, uint16_t* open_error) {
  *found = false;
  *whole = 0;
  *open_error = 0;
  RecordFile file;
  AssignRecord(file, name, kTallyRecordSize);
  DosStatus opened = OpenRecordFile(file, kOpenReadWriteCompat);
  if (opened.code == kDosFileNotFound) return Succeeded();
  if (opened.failed()) {
    *open_error = opened.code;
    return Succeeded();
  }
  *found = true;
  DosStatus read;
  if (counted) {
    read = ReadRecordsCounted(file, record, 1, whole);
  } else {
    read = ReadRecords(file, record, 1);
    *whole = 1;
  }
  if (read.failed()) return RunTimeError(read.code, name);
  if (DosStatus closed = CloseRecord(file); closed.failed()) return RunTimeError(closed.code, name);
  return Succeeded();
}

// The last step of a replace: QUORVELN.TMP is renamed to QUORVELN.DAT, which was removed.
RunFailure PutTempFileInPlace() {
  std::string from(kTallyTempName);
  std::string to(kTallyFileName);
  return RunTimeErrorUnless0(Dos().rename(from.c_str(), to.c_str()).code, kTallyFileName);
}

// DOSBox on a full host disk takes writes it cannot make and loses them at the close, without
// an error. From the remove on, the temporary is the only copy, so it is read back first, on a
// handle of its own: one that holds less than `record`, or other bytes, or cannot be read is
// not proved, and a run ends on it as on any full disk.
bool TempFileHolds(const char* name, const uint8_t* record) {
  FileHandle reading;
  uint8_t stored[kTallyRecordSize];
  uint16_t done = 0;
  return !Dos().open(name, kOpenReadCompat, &reading.value).failed() &&
         !Dos().read(reading.value, stored, kTallyRecordSize, &done).failed() &&
         done == kTallyRecordSize && std::memcmp(stored, record, kTallyRecordSize) == 0;
}

}  // namespace

RunFailure UpdateNewUserTally(std::string_view activity_dir, const ShortString<3>& node,
                              uint16_t* new_user_count, ScanResume* resume) {
  uint16_t current_month = GetDate().month;
  uint16_t temp_error = 0;
  char lock_directory[kLockNameSize];
  LockDirectoryName(kHostLockName, lock_directory);
  GiveBackRoomBeforeTheLock(lock_directory);
  HeldLock lock;
  if (DosStatus locked = LockFile(kHostLockName, &lock); locked.failed()) {
    return RunTimeError(locked.code, kHostLockName);
  }
  *new_user_count = 0;
  RunFailure failure = ReadTally(current_month, new_user_count, &temp_error);
  if (!failure.failed()) failure = ScanActivityLog(activity_dir, node, new_user_count, resume);
  // A QUORVELN.TMP that exists but cannot be opened may be the only copy of the count, and the
  // replace would overwrite it. The run ends before the replace but after the scan: a run has
  // always hit such a file only when it tried to create the temporary, so the scan's own
  // failures (a missing log) are still the ones logged.
  if (!failure.failed() && temp_error != 0) failure = RunTimeError(temp_error, kTallyTempName);
  if (!failure.failed()) failure = WriteTally(*new_user_count, current_month);
  // On a failure the lock is released when it goes out of scope.
  if (failure.failed()) return failure;
  return RunTimeErrorUnless0(UnlockFile(lock).code, kHostLockName);
}

RunFailure ReadStoredTally(StoredTally* stored) {
  *stored = StoredTally{};
  uint8_t record[kTallyRecordSize] = {};
  uint32_t whole = 0;
  uint16_t open_error = 0;
  // Not counted: a QUORVELN.DAT shorter than one record is damaged, not an empty tally, and ends
  // the run before anything is rewritten.
  RunFailure read =
      ReadTallyRecord(kTallyFileName, false, record, &stored->found, &whole, &open_error);
  if (read.failed()) return read;
  // Any failure to open the tally other than its absence (access refused, no free handle) ends
  // the run, because counting from 0 and rewriting the file would lose the month's count.
  if (open_error != 0) return RunTimeError(open_error, kTallyFileName);
  if (!stored->found) {
    // A QUORVELN.TMP with a whole record then holds the count of a run that stopped between
    // removing QUORVELN.DAT and the rename. A shorter one was cut off while being written,
    // before anything was removed, and holds no count.
    bool temp_there = false;
    read = ReadTallyRecord(kTallyTempName, true, record, &temp_there, &whole,
                           &stored->temp_open_error);
    if (read.failed()) return read;
    stored->found = stored->in_temp = whole == 1;
  }
  if (stored->found) {
    stored->count = DecodeUint16Le(record + kTallyCountOffset);
    stored->month = DecodeUint16Le(record + kTallyMonthOffset);
  }
  return Succeeded();
}

RunFailure ReadTally(uint16_t current_month, uint16_t* count, uint16_t* temp_open_error) {
  *count = 0;
  StoredTally stored;
  if (RunFailure read = ReadStoredTally(&stored); read.failed()) return read;
  *temp_open_error = stored.temp_open_error;
  if (stored.in_temp) {
    // Finish an earlier run's interrupted replace before anything else. A short temporary is
    // left for this run's replace to overwrite.
    if (RunFailure put = PutTempFileInPlace(); put.failed()) return put;
  }
  *count = stored.found && stored.month == current_month ? stored.count : 0;
  return Succeeded();
}

RunFailure ScanActivityLog(std::string_view activity_dir, const ShortString<3>& node_text,
                           uint16_t* count, ScanResume* resume) {
  std::string path = ActivityLogPath(activity_dir, node_text);

  SharedTextFile log;
  AssignShared(log, path);
  if (OpenSharedForReading(log).failed()) return LoggedFailure(kFileUnreadable, path);
  // The log is read through the shared file's handle in large blocks rather than line by line:
  // the result is the same for every log, and a log of gigabytes costs about one read of it.
  // The scan resumes where the node's last run stopped.
  LogScanState state = FindScanResume(node_text.view(), path, log.handle.value);
  if (DosStatus scanned = ContinueLogScan(log.handle.value, kLogScanBlockSize, &state);
      scanned.failed()) {
    return RunTimeError(scanned.code, path);
  }
  if (resume != nullptr) {
    resume->known = FingerprintLog(log.handle.value, state.scanned, &resume->fingerprint);
    resume->node = node_text;
    resume->path = path;
    resume->state = state;
  }
  if (DosStatus closed = CloseShared(log); closed.failed()) return RunTimeError(closed.code, path);
  // Stops at the top rather than wrapping to an empty month.
  if (state.new_user && *count < kMaxCount) ++*count;
  return Succeeded();
}

RunFailure WriteTally(uint16_t count, uint16_t current_month) {
  uint8_t record[kTallyRecordSize];
  EncodeUint16Le(count, record + kTallyCountOffset);
  EncodeUint16Le(current_month, record + kTallyMonthOffset);

  RecordFile file;
  AssignRecord(file, kTallyTempName, kTallyRecordSize);
  if (DosStatus created = CreateRecordFile(file); created.failed()) {
    return RunTimeError(created.code, kTallyTempName);
  }
  if (DosStatus written = WriteRecords(file, record, 1); written.failed()) {
    return AbandonTempFile(file, written);
  }
  // Commit before the old record is removed: from the remove on, this file is the only copy.
  if (DosStatus committed = CommitRecord(file); committed.failed()) {
    return AbandonTempFile(file, committed);
  }
  if (DosStatus closed = CloseRecord(file); closed.failed()) return AbandonTempFile(file, closed);
  if (!TempFileHolds(file.name.c_str(), record)) return AbandonTempFile(file, {kDosDiskWrite});

  std::string to(kTallyFileName);
  DosStatus removed = Dos().remove(to.c_str());
  if (removed.failed() && removed.code != kDosFileNotFound) {
    // QUORVELN.DAT still holds the old count; removing the temporary is only tidying up.
    (void)Dos().remove(file.name.c_str());
    return RunTimeError(removed.code, kTallyFileName);
  }
  // A failed rename leaves QUORVELN.TMP, now the only copy, for the next run to put in place.
  return PutTempFileInPlace();
}

ShortString<3> NodeNumber() {
  return PadNodeNumber(MakeShortString<3>(GetEnvironment("WCNODEID"sv)));
}

std::string ActivityLogPath(std::string_view activity_dir, const ShortString<3>& node) {
  return Concat({activity_dir, kActivityLogPrefix, node.view()});
}

ShortString<3> PadNodeNumber(ShortString<3> node_text) {
  if (node_text.length == 0) Assign(node_text, "001"sv);
  while (node_text.length < 3) Assign(node_text, Concat({"0"sv, node_text.view()}));
  return node_text;
}

}  // namespace quorveln
