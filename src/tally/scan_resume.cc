#include "tally/scan_resume.h"

#include <algorithm>
#include <cstring>

#include "common/cp437.h"
#include "common/little_endian.h"
#include "dosfile/file_handle.h"
#include "platform/dos_error.h"
#include "tally/new_user_tally.h"

namespace quorveln {

namespace {

constexpr uint8_t kMark[] = {'Q', 'V', 'S', 'C'};
constexpr uint8_t kVersion = 1;
// FNV-1a's prime; its start is kFnvStart.
constexpr uint32_t kFnvPrime = 16777619u;
// The name as the DOS calls take it.
constexpr char kResumeFileName[] = "QUORVELN.SCN";
static_assert(std::string_view(kResumeFileName) == kScanResumeFileName);

constexpr uint8_t kFlagNewUser = 1;
constexpr uint8_t kFlagEnded = 2;
constexpr uint8_t kKnownFlags = kFlagNewUser | kFlagEnded;

// The log's span is read in pieces of this size on the stack.
constexpr uint16_t kSpanChunkSize = 512;

// The resume file, whose records are read one by one.
// A handle still open when it goes out of scope has written nothing, or nothing that matters,
// so its close's result is ignored.
struct ResumeFile {
  FileHandle handle;
  uint32_t size = 0;
};

enum class Found : uint8_t { kOurs, kMissing, kOther };

// Reads the next record into `record`; returns false at the end, at a short record and on
// failure.
bool ReadNextRecord(const ResumeFile& file, uint8_t* record) {
  uint16_t done = 0;
  if (Dos().read(file.handle.value, record, kScanResumeRecordSize, &done).failed()) return false;
  return done == kScanResumeRecordSize;
}

// Opens QUORVELN.SCN with `mode` if it is ours: a plain file that is empty or starts with this
// format's mark and version (a torn last record is ours too, and the next save writes over it).
// Anything else (a FIFO, a link, a display file given this name) is no record and is left
// alone: kOther, and nothing is read from it or written into it. The position is left at the
// start.
Found OpenResumeFile(ResumeFile& file, uint8_t mode) {
  DosStatus opened = Dos().open_own(kResumeFileName, mode, false, &file.handle.value);
  if (opened.failed()) return opened.code == kDosFileNotFound ? Found::kMissing : Found::kOther;
  FilePosition size = 0;
  constexpr FilePosition kMost = FilePosition{kMaxScanResumeRecords} * kScanResumeRecordSize;
  if (Dos().seek(file.handle.value, SeekOrigin::kEnd, 0, &size).failed() || size > kMost ||
      SeekFromStart(file.handle.value, 0).failed()) {
    return Found::kOther;
  }
  file.size = static_cast<uint32_t>(size);
  uint8_t first[kVersionOffset + 1];
  uint16_t want = static_cast<uint16_t>(std::min<FilePosition>(size, sizeof first));
  uint16_t done = 0;
  const uint8_t mark[] = {kMark[0], kMark[1], kMark[2], kMark[3], kVersion};
  if (Dos().read(file.handle.value, first, want, &done).failed() || done != want ||
      std::memcmp(first, mark, want) != 0 || SeekFromStart(file.handle.value, 0).failed()) {
    return Found::kOther;
  }
  return Found::kOurs;
}

// Whether the disk keeps room for a whole later run once the record has grown from `old_size`
// to `new_size` bytes, and taken a new name if `new_name`. A disk that cannot tell has none.
bool LeavesRoomForARun(uint32_t old_size, uint32_t new_size, bool new_name) {
  DiskRoom room;
  if (Dos().disk_room(&room).failed() || room.cluster_size == 0) return false;
  uint32_t c = room.cluster_size;
  uint32_t growth = (new_size + c - 1) / c - (old_size + c - 1) / c;
  uint32_t needed = growth + kRoomForARunClusters + (kRoomForARunBytes + c - 1) / c;
  if (room.free_clusters < needed) return false;
  return room.free_entries == kEntriesUntold ||
         room.free_entries >= (new_name ? 1u : 0u) + kRoomForARunEntries;
}

// Gives the record's room back: QUORVELN.SCN, ours, is closed and removed. If the remove fails,
// a later run tries again.
void GiveBackRoom(ResumeFile& file) {
  (void)CloseFileHandle(file.handle);
  (void)Dos().remove(kResumeFileName);
}

// Cuts the open file back to its first `size` bytes.
void CutBack(const ResumeFile& file, uint32_t size) {
  uint16_t done = 0;
  if (!SeekFromStart(file.handle.value, size).failed()) {
    (void)Dos().write(file.handle.value, &done, 0, &done);
  }
}

// A system may accept writes it cannot make and lose them at the close, without an error
// (DOSBox on a full host disk), so a file the record grew from `file.size` to `size` bytes is
// looked at again once closed. One that holds less is cut back to its records before the
// growth, and one this run made is removed: no empty file of the name is left.
void ProveGrowth(ResumeFile& file, uint32_t size, bool made) {
  (void)CloseFileHandle(file.handle);
  ResumeFile again;
  if (OpenResumeFile(again, kOpenReadWriteCompat) != Found::kOurs || again.size >= size) return;
  if (made || again.size < file.size) {
    GiveBackRoom(again);
  } else {
    CutBack(again, file.size);
  }
}

bool SameNode(const ScanResume& resume, std::string_view node) {
  return resume.node.view() == node;
}

// What a run reads of the log anyway, to test a record against: the fingerprint of the span
// before `end`, the last bytes of the span, and whether a Ctrl-Z comes before its last byte.
struct LogSpan {
  uint32_t fingerprint = kFnvStart;
  uint8_t last[kLogScanContextSize + 1] = {};
  uint8_t last_size = 0;
  bool ctrl_z_before_last = false;
};

// Appends `bytes` to the last bytes kept in `span`.
void KeepLast(LogSpan& span, const uint8_t* bytes, size_t size) {
  constexpr size_t kKeep = sizeof span.last;
  size_t take = std::min(size, kKeep);
  size_t keep = std::min<size_t>(span.last_size, kKeep - take);
  std::memmove(span.last, span.last + span.last_size - keep, keep);
  std::memcpy(span.last + keep, bytes + size - take, take);
  span.last_size = static_cast<uint8_t>(keep + take);
}

// Reads the `kFingerprintSpan` bytes of the log that end at `end` (all before `end`, if there
// are fewer) into `*span`. Returns false if a seek or read fails or finds fewer bytes.
bool ReadLogSpan(DosHandle log, FilePosition end, LogSpan* span) {
  FilePosition start = end - std::min<FilePosition>(end, kFingerprintSpan);
  if (SeekFromStart(log, start).failed()) return false;
  // Small reads into a buffer on the stack: the span is read once per run, and the DOS heap is
  // kept for the scan's block.
  uint8_t chunk[kSpanChunkSize];
  for (FilePosition left = end - start; left > 0;) {
    uint16_t wanted = static_cast<uint16_t>(std::min<FilePosition>(sizeof chunk, left));
    uint16_t done = 0;
    if (Dos().read(log, chunk, wanted, &done).failed() || done != wanted) return false;
    left -= done;
    span->fingerprint = HashBytes(span->fingerprint, chunk, done);
    size_t searched = left == 0 ? done - 1u : done;
    if (std::memchr(chunk, kCtrlZ, searched) != nullptr) span->ctrl_z_before_last = true;
    KeepLast(*span, chunk, done);
  }
  return true;
}

// Whether the fields of `stop` agree with the log's bytes before it, which `span` holds: a scan
// that ended at a Ctrl-Z has it at its last byte and none before; any other holds no Ctrl-Z, and
// its context is the last bytes of the text as though CR LF came before it. A new-user marker
// takes 18 bytes, so none was seen in fewer.
bool FieldsAgree(const LogScanState& stop, const LogSpan& span) {
  if (stop.new_user && stop.scanned < kMarkerLength) return false;
  if (span.ctrl_z_before_last) return false;
  bool last_is_ctrl_z = span.last_size > 0 && span.last[span.last_size - 1] == kCtrlZ;
  if (stop.ended) return last_is_ctrl_z;
  if (last_is_ctrl_z) return false;
  uint8_t text[kLogScanContextSize + 3] = {kCarriageReturn, kLineFeed};
  std::memcpy(text + 2, span.last, span.last_size);
  size_t size = 2u + span.last_size;
  size_t context = std::min<size_t>(size, kLogScanContextSize);
  return stop.context_size == context &&
         std::memcmp(stop.context, text + size - context, context) == 0;
}

// Whether the stop in `found` holds for the log as it is now: the log still holds every byte
// scanned, the last of them unchanged, and the record's fields agree with them.
bool StopHolds(const ScanResume& found, DosHandle log) {
  FilePosition length = 0;
  if (Dos().seek(log, SeekOrigin::kEnd, 0, &length).failed() || length < found.state.scanned) {
    return false;
  }
  LogSpan span;
  return ReadLogSpan(log, found.state.scanned, &span) && span.fingerprint == found.fingerprint &&
         FieldsAgree(found.state, span);
}

}  // namespace

uint32_t HashBytes(uint32_t hash, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

bool FingerprintLog(DosHandle log, FilePosition end, uint32_t* fingerprint) {
  LogSpan span;
  if (!ReadLogSpan(log, end, &span)) return false;
  *fingerprint = span.fingerprint;
  return true;
}

void EncodeScanResume(const ScanResume& resume, uint8_t* record) {
  std::memset(record, 0, kScanResumeRecordSize);
  std::memcpy(record + kMarkOffset, kMark, sizeof kMark);
  record[kVersionOffset] = kVersion;
  std::memcpy(record + kNodeOffset, resume.node.bytes, std::min<size_t>(resume.node.length, 3));
  size_t path_size = std::min(resume.path.size(), kPathCapacity);
  record[kPathLengthOffset] = static_cast<uint8_t>(path_size);
  std::memcpy(record + kPathOffset, resume.path.data(), path_size);
  EncodeUint64Le(resume.state.scanned, record + kScannedOffset);
  uint8_t flags = resume.state.new_user ? kFlagNewUser : 0;
  if (resume.state.ended) flags |= kFlagEnded;
  record[kFlagsOffset] = flags;
  size_t context = std::min<size_t>(resume.state.context_size, kLogScanContextSize);
  record[kContextSizeOffset] = static_cast<uint8_t>(context);
  std::memcpy(record + kContextOffset, resume.state.context, context);
  EncodeUint32Le(resume.fingerprint, record + kFingerprintOffset);
  EncodeUint32Le(HashBytes(kFnvStart, record, kChecksumOffset), record + kChecksumOffset);
}

bool DecodeScanResume(const uint8_t* record, ScanResume* resume) {
  *resume = ScanResume{};
  if (std::memcmp(record + kMarkOffset, kMark, sizeof kMark) != 0) return false;
  if (record[kVersionOffset] != kVersion) return false;
  if (DecodeUint32Le(record + kChecksumOffset) != HashBytes(kFnvStart, record, kChecksumOffset)) {
    return false;
  }
  size_t path_size = record[kPathLengthOffset];
  size_t context = record[kContextSizeOffset];
  if (path_size > kPathCapacity || context > kLogScanContextSize) return false;
  // Bits and bytes this version does not use are zero; anything else is no record of it.
  if ((record[kFlagsOffset] & ~kKnownFlags) != 0 || record[kReservedOffset] != 0 ||
      record[kReservedOffset + 1] != 0) {
    return false;
  }
  Assign(resume->node,
         std::string_view(reinterpret_cast<const char*>(record + kNodeOffset), kNodeSize));
  // Made and moved in, not assigned: on DOS the run then links no string replace.
  resume->path = std::string(reinterpret_cast<const char*>(record + kPathOffset), path_size);
  resume->state.scanned = DecodeUint64Le(record + kScannedOffset);
  resume->state.new_user = (record[kFlagsOffset] & kFlagNewUser) != 0;
  resume->state.ended = (record[kFlagsOffset] & kFlagEnded) != 0;
  resume->state.context_size = static_cast<uint8_t>(context);
  std::memcpy(resume->state.context, record + kContextOffset, kLogScanContextSize);
  resume->fingerprint = DecodeUint32Le(record + kFingerprintOffset);
  resume->known = true;
  return true;
}

namespace {

LogScanState ReadScanResume(std::string_view node, std::string_view path, DosHandle log,
                            bool give_room_back) {
  ScanResume found;
  {
    ResumeFile file;
    if (OpenResumeFile(file, kOpenReadCompat) != Found::kOurs) return {};
    uint8_t record[kScanResumeRecordSize];
    for (uint16_t i = 0; i < kMaxScanResumeRecords && ReadNextRecord(file, record); ++i) {
      if (DecodeScanResume(record, &found) && SameNode(found, node)) break;
      found.known = false;
    }
    // Before this run writes anything: on a disk short of room, the record's room goes back, so
    // that this run has all a run without the record would have.
    if (give_room_back && !LeavesRoomForARun(file.size, file.size, false)) GiveBackRoom(file);
  }
  if (!found.known || found.path != path || !StopHolds(found, log)) return {};
  return found.state;
}

}  // namespace

LogScanState FindScanResume(std::string_view node, std::string_view path, DosHandle log) {
  return ReadScanResume(node, path, log, true);
}

LogScanState PeekScanResume(std::string_view node, std::string_view path, DosHandle log) {
  return ReadScanResume(node, path, log, false);
}

void GiveBackRoomBeforeTheLock(const char* lock_directory) {
  // Outside the lock another run may have the file open. Its removal is refused then, or leaves
  // the other run's handle working, on every system but DOS without SHARE, which frees the
  // clusters under it; and there every holder of the lock has made its directory.
  DosPathReport held;
  if (Dos().describe(lock_directory, &held).failed() || held.finding != DosPathFinding::kNotFound) {
    return;
  }
  ResumeFile file;
  if (OpenResumeFile(file, kOpenReadCompat) == Found::kOurs &&
      !LeavesRoomForARun(file.size, file.size, false)) {
    GiveBackRoom(file);
  }
}

void SaveScanResume(const ScanResume& resume) {
  if (!resume.known || resume.path.size() > kPathCapacity) return;
  uint8_t record[kScanResumeRecordSize];
  EncodeScanResume(resume, record);

  ResumeFile file;
  Found found = OpenResumeFile(file, kOpenReadWriteCompat);
  if (found == Found::kOther) return;
  // Made only where the disk keeps room for a whole later run beside it.
  bool made = found == Found::kMissing;
  if (made) {
    if (!LeavesRoomForARun(0, kScanResumeRecordSize, true) ||
        Dos().open_own(kResumeFileName, kOpenReadWriteCompat, true, &file.handle.value).failed()) {
      return;
    }
  }
  // Use this node's record, otherwise the first damaged one, otherwise the slot after the last.
  uint16_t slot = 0;
  uint16_t damaged = kMaxScanResumeRecords;
  bool matched = false;
  uint8_t stored[kScanResumeRecordSize];
  ScanResume other;
  for (; slot < kMaxScanResumeRecords && ReadNextRecord(file, stored); ++slot) {
    if (!DecodeScanResume(stored, &other)) {
      damaged = std::min(damaged, slot);
    } else if (SameNode(other, resume.node.view())) {
      matched = true;
      break;
    }
  }
  if (!matched && damaged < kMaxScanResumeRecords) slot = damaged;
  if (slot >= kMaxScanResumeRecords) return;
  uint32_t offset = uint32_t{slot} * kScanResumeRecordSize;
  // Rewriting a record in place takes no room; a record added at the end may, and where the
  // disk runs short the file's room goes back instead.
  bool grows = offset >= file.size;
  if (grows && !made && !LeavesRoomForARun(file.size, offset + kScanResumeRecordSize, false)) {
    GiveBackRoom(file);
    return;
  }
  uint16_t done = 0;
  if (SeekFromStart(file.handle.value, offset).failed() ||
      Dos().write(file.handle.value, record, kScanResumeRecordSize, &done).failed() ||
      done != kScanResumeRecordSize) {
    // A failed rewrite leaves a record whose checksum fails, which no run trusts; a file that
    // grew is cut back to its whole records, and one this run made is removed.
    if (made) {
      GiveBackRoom(file);
    } else if (grows) {
      CutBack(file, file.size);
    }
  } else if (grows) {
    ProveGrowth(file, offset + kScanResumeRecordSize, made);
  }
}

}  // namespace quorveln
