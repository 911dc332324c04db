#include "tally/scan_resume.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "platform/dos_error.h"

namespace quorveln {

namespace {

constexpr uint8_t kMark[] = {'Q', 'V', 'S', 'C'};
constexpr uint8_t kVersion = 1;

constexpr size_t kMarkOffset = 0;
constexpr size_t kVersionOffset = 4;
constexpr size_t kNodeOffset = 5;
constexpr size_t kNodeSize = 3;
constexpr size_t kPathLengthOffset = 8;
constexpr size_t kPathOffset = 9;
constexpr size_t kPathCapacity = 80;
constexpr size_t kScannedOffset = 89;
constexpr size_t kFlagsOffset = 97;
constexpr size_t kContextSizeOffset = 98;
constexpr size_t kContextOffset = 99;
constexpr size_t kFingerprintOffset = 118;
constexpr size_t kChecksumOffset = 124;
static_assert(kContextOffset + kLogScanContextSize == kFingerprintOffset);
static_assert(kChecksumOffset + 4 == kScanResumeRecordSize);

constexpr uint8_t kFlagNewUser = 1;
constexpr uint8_t kFlagEnded = 2;

// The resume file, whose records are read one by one.
struct ResumeFile {
  DosHandle handle = kNoHandle;
  ~ResumeFile() {
    // A handle still open here has written nothing, or nothing that matters, so the close's
    // result is ignored.
    if (handle != kNoHandle) (void)Dos().close(handle);
  }
};

// Reads the next record into `record`; returns false at the end, at a short record and on
// failure.
bool ReadNextRecord(const ResumeFile& file, uint8_t* record) {
  uint16_t done = 0;
  if (Dos().read(file.handle, record, kScanResumeRecordSize, &done).failed()) return false;
  return done == kScanResumeRecordSize;
}

bool SameNode(const ScanResume& resume, std::string_view node) {
  return resume.node.view() == node;
}

}  // namespace

uint32_t HashBytes(uint32_t hash, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

bool FingerprintLog(DosHandle log, FilePosition end, uint32_t* fingerprint) {
  FilePosition start = end - std::min<FilePosition>(end, kFingerprintSpan);
  if (SeekFromStart(log, start).failed()) return false;
  // Small reads into a buffer on the stack: the span is read once per run, and the DOS heap is
  // kept for the scan's block.
  uint8_t chunk[512];
  uint32_t hash = kFnvStart;
  for (FilePosition left = end - start; left > 0;) {
    uint16_t wanted = static_cast<uint16_t>(std::min<FilePosition>(sizeof chunk, left));
    uint16_t done = 0;
    if (Dos().read(log, chunk, wanted, &done).failed() || done != wanted) return false;
    hash = HashBytes(hash, chunk, done);
    left -= done;
  }
  *fingerprint = hash;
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
  Assign(resume->node,
         std::string_view(reinterpret_cast<const char*>(record + kNodeOffset), kNodeSize));
  resume->path.assign(reinterpret_cast<const char*>(record + kPathOffset), path_size);
  resume->state.scanned = DecodeUint64Le(record + kScannedOffset);
  resume->state.new_user = (record[kFlagsOffset] & kFlagNewUser) != 0;
  resume->state.ended = (record[kFlagsOffset] & kFlagEnded) != 0;
  resume->state.context_size = static_cast<uint8_t>(context);
  std::memcpy(resume->state.context, record + kContextOffset, kLogScanContextSize);
  resume->fingerprint = DecodeUint32Le(record + kFingerprintOffset);
  resume->known = true;
  return true;
}

LogScanState FindScanResume(std::string_view node, std::string_view path, DosHandle log) {
  ScanResume found;
  {
    ResumeFile file;
    std::string name(kScanResumeFileName);
    if (Dos().open(name.c_str(), kOpenReadCompat, &file.handle).failed()) {
      file.handle = kNoHandle;
      return {};
    }
    uint8_t record[kScanResumeRecordSize];
    for (uint16_t i = 0; i < kMaxScanResumeRecords && ReadNextRecord(file, record); ++i) {
      if (DecodeScanResume(record, &found) && SameNode(found, node)) break;
      found.known = false;
    }
  }
  if (!found.known || found.path != path) return {};
  // The log must still contain every byte scanned, with the last of them unchanged.
  FilePosition length = 0;
  if (Dos().seek(log, SeekOrigin::kEnd, 0, &length).failed() || length < found.state.scanned) {
    return {};
  }
  uint32_t fingerprint = 0;
  if (!FingerprintLog(log, found.state.scanned, &fingerprint) || fingerprint != found.fingerprint) {
    return {};
  }
  return found.state;
}

void SaveScanResume(const ScanResume& resume) {
  if (!resume.known || resume.path.size() > kPathCapacity) return;
  uint8_t record[kScanResumeRecordSize];
  EncodeScanResume(resume, record);

  ResumeFile file;
  std::string name(kScanResumeFileName);
  DosStatus opened = Dos().open(name.c_str(), kOpenReadWriteCompat, &file.handle);
  // Created only if missing: once it exists it is rewritten in place and takes no disk space it
  // did not already have.
  if (opened.code == kDosFileNotFound) opened = Dos().create(name.c_str(), 0, &file.handle);
  if (opened.failed()) {
    file.handle = kNoHandle;
    return;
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
  FilePosition offset = static_cast<FilePosition>(slot) * kScanResumeRecordSize;
  if (SeekFromStart(file.handle, offset).failed()) return;
  uint16_t done = 0;
  // A failed or short write leaves a record whose checksum fails, which no run trusts.
  (void)Dos().write(file.handle, record, kScanResumeRecordSize, &done);
}

}  // namespace quorveln
