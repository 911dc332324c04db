#include "check/foreseeing_calls.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/short_string.h"
#include "platform/dos_path.h"

namespace quorveln {

namespace {

// Far above any handle DOS or the other systems hand out to a program of a few files.
constexpr DosHandle kFirstOverlayHandle = 0x7000;
constexpr uint16_t kLoadBlock = 32768;

ForeseeingDos* g_overlay = nullptr;

DosPathReport DescribeOnDisk(const char* name) {
  DosPathReport report;
  (void)g_overlay->native->describe(name, &report);
  return report;
}

ForeseenFile* FindFile(const DosPathReport& report);

// What `name` names now, after this run's removes and renames: where the run took away the
// file of that exact name, the lookup finds the one that matches it in letter case alone, or
// is ambiguous between several.
DosPathReport DescribeNow(const char* name, bool* found_twin = nullptr) {
  DosPathReport report = DescribeOnDisk(name);
  const ForeseenFile* file = FindFile(report);
  if (report.case_twins == 0 || file == nullptr || file->exists) return report;
  if (report.case_twins > 1) {
    DosPathReport ambiguous;
    ambiguous.finding = DosPathFinding::kAmbiguous;
    ambiguous.error = kDosFileNotFound;
    return ambiguous;
  }
  if (found_twin != nullptr) *found_twin = true;
  return DescribeOnDisk(report.case_twin.c_str());
}

// The file this run already changed under the name `report` describes. Where the system matches
// names in any letter case, so does this; elsewhere a name the disk does not hold is matched in
// any case only with a file this run made, as the system's own lookup then finds it.
ForeseenFile* FindFile(const DosPathReport& report) {
  if (report.error != 0) return nullptr;
  std::string key = FileKey(report.native);
  for (ForeseenFile& file : g_overlay->files) {
    if (FileKey(file.native) == key) return &file;
  }
  bool any_case = SystemFoldsCase() || report.finding != DosPathFinding::kFound;
  for (ForeseenFile& file : g_overlay->files) {
    if (any_case && (SystemFoldsCase() || !file.existed) &&
        UpperCased(FileKey(file.native)) == UpperCased(key)) {
      return &file;
    }
  }
  return nullptr;
}

ForeseenFile& AddFile(const char* name, const DosPathReport& report) {
  ForeseenFile file;
  file.dos_name = name;
  file.native = report.native;
  file.existed =
      report.finding == DosPathFinding::kFound && !report.is_directory && !report.is_link;
  file.disk_size = file.existed ? report.size : 0;
  file.exists = file.existed;
  g_overlay->files.push_back(std::move(file));
  return g_overlay->files.back();
}

void Load(ForeseenFile& file) {
  if (file.loaded) return;
  file.bytes = file.existed ? ReadDiskBytes(*g_overlay, file) : std::string();
  file.loaded = true;
}

size_t IndexOf(const ForeseenFile& file) {
  return static_cast<size_t>(&file - g_overlay->files.data());
}

ForeseeingDos::OpenFile* FindOpen(DosHandle handle) {
  for (ForeseeingDos::OpenFile& open : g_overlay->handles) {
    if (open.handle == handle) return &open;
  }
  return nullptr;
}

uint16_t OpenHandle(ForeseenFile& file, bool may_write, DosHandle* handle) {
  DosHandle free_handle = kFirstOverlayHandle;
  while (FindOpen(free_handle) != nullptr) ++free_handle;
  g_overlay->handles.push_back({free_handle, IndexOf(file), 0, may_write});
  *handle = free_handle;
  return 0;
}

uint64_t Clusters(uint64_t size) {
  uint64_t cluster = g_overlay->room.cluster_size;
  return cluster == 0 ? 0 : (size + cluster - 1) / cluster;
}

// Gives the clusters of a file that shrinks from `before` to `after` bytes back to the disk, or
// takes those of one that grows.
void Reallocate(uint64_t before, uint64_t after) {
  DiskRoom& room = g_overlay->room;
  uint64_t had = Clusters(before);
  uint64_t has = Clusters(after);
  uint64_t free_clusters = room.free_clusters + had - std::min(has, room.free_clusters + had);
  room.free_clusters = static_cast<uint32_t>(std::min<uint64_t>(free_clusters, UINT32_MAX));
}

// The size a file of `size` bytes may grow to in the clusters left.
uint64_t LargestSize(uint64_t size) {
  if (g_overlay->room.cluster_size == 0) return UINT64_MAX;
  return (Clusters(size) + g_overlay->room.free_clusters) * g_overlay->room.cluster_size;
}

// What an open for writing or a create of a name the run has not touched yet gives, from what
// the disk holds there: 0 if the call would succeed.
uint16_t WriteError(const DosPathReport& report, bool creating) {
  if (report.error != 0) return report.error;
  switch (report.finding) {
    case DosPathFinding::kNoDirectory:
      return kDosPathNotFound;
    case DosPathFinding::kNotFound:
      if (!creating) return kDosFileNotFound;
      return report.writable ? 0 : kDosAccessDenied;
    case DosPathFinding::kFound:
      // A link that leads nowhere is a missing file to an open; a create through it finds no
      // directory to make the file in.
      if (report.is_link) return kDosFileNotFound;
      // A FIFO or a device is refused at once rather than waited on.
      if (report.is_directory || report.is_other || !report.writable) return kDosAccessDenied;
      return 0;
    default:
      return kDosFileNotFound;
  }
}

void Reached(const char* name, bool for_writing, uint16_t error) {
  g_overlay->reached.push_back({name, for_writing, error});
}

DosStatus ForeseeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  *handle = kNoHandle;
  bool for_writing = (mode & kAccessMask) != kAccessRead;
  if ((mode & kAccessMask) > kAccessReadWrite) return {kDosInvalidAccess};
  bool found_twin = false;
  DosPathReport report = DescribeNow(name, &found_twin);
  uint16_t error = 0;
  if (ForeseenFile* file = FindFile(report)) {
    error = file->exists ? OpenHandle(*file, for_writing, handle) : kDosFileNotFound;
  } else if (!for_writing) {
    error = g_overlay->native->open(found_twin ? report.native.c_str() : name, mode, handle).code;
  } else {
    error = WriteError(report, false);
    if (error == 0) error = OpenHandle(AddFile(name, report), true, handle);
  }
  Reached(name, for_writing, error);
  return {error};
}

DosStatus ForeseeCreate(const char* name, uint8_t /*attribute*/, DosHandle* handle) {
  *handle = kNoHandle;
  DosPathReport report = DescribeNow(name);
  ForeseenFile* file = FindFile(report);
  uint16_t error = file != nullptr ? 0 : WriteError(report, true);
  if (error == 0) {
    if (file == nullptr) {
      file = &AddFile(name, report);
      uint32_t& entries = g_overlay->room.free_entries;
      if (!file->existed && entries != kEntriesUntold && entries > 0) --entries;
    }
    Reallocate(file->loaded ? file->bytes.size() : file->disk_size, 0);
    file->exists = file->loaded = file->written = true;
    file->bytes.clear();
    error = OpenHandle(*file, true, handle);
  }
  Reached(name, true, error);
  return {error};
}

DosStatus ForeseeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                      FilePosition* position) {
  ForeseeingDos::OpenFile* open = FindOpen(handle);
  if (open == nullptr) return g_overlay->native->seek(handle, origin, offset, position);
  ForeseenFile& file = g_overlay->files[open->file];
  Load(file);
  int64_t base = origin == SeekOrigin::kStart     ? 0
                 : origin == SeekOrigin::kCurrent ? static_cast<int64_t>(open->position)
                                                  : static_cast<int64_t>(file.bytes.size());
  int64_t target = base + offset;
  if (target < 0) return {kDosSeekError};
  open->position = static_cast<uint64_t>(target);
  *position = open->position;
  return {};
}

DosStatus ForeseeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  ForeseeingDos::OpenFile* open = FindOpen(handle);
  if (open == nullptr) return g_overlay->native->read(handle, buffer, count, done);
  ForeseenFile& file = g_overlay->files[open->file];
  Load(file);
  uint64_t left = open->position < file.bytes.size() ? file.bytes.size() - open->position : 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(count, left));
  if (n > 0) std::memcpy(buffer, file.bytes.data() + open->position, n);
  open->position += n;
  *done = static_cast<uint16_t>(n);
  return {};
}

// Writes at the position as far as the free space allows, as a full disk does: the short count
// is the only sign.
uint16_t WriteBytes(ForeseeingDos::OpenFile& open, ForeseenFile& file, const void* buffer,
                    uint16_t count) {
  uint64_t size = file.bytes.size();
  uint64_t end = open.position + count;
  if (end > size) end = std::max<uint64_t>(std::min(end, LargestSize(size)), open.position);
  if (end <= open.position) return 0;
  if (end > size) {
    Reallocate(size, end);
    file.bytes.resize(static_cast<size_t>(end), '\0');
  }
  uint16_t n = static_cast<uint16_t>(end - open.position);
  std::memcpy(file.bytes.data() + open.position, buffer, n);
  open.position += n;
  return n;
}

DosStatus ForeseeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  ForeseeingDos::OpenFile* open = FindOpen(handle);
  // A handle of the native table was opened for reading, so the system refuses the write.
  if (open == nullptr) return g_overlay->native->write(handle, buffer, count, done);
  if (!open->may_write) return {kDosAccessDenied};
  ForeseenFile& file = g_overlay->files[open->file];
  Load(file);
  file.written = true;
  if (count == 0) {
    Reallocate(file.bytes.size(), open->position);
    file.bytes.resize(static_cast<size_t>(open->position), '\0');
    return {};
  }
  *done = WriteBytes(*open, file, buffer, count);
  return {};
}

DosStatus ForeseeClose(DosHandle handle) {
  auto open = std::find_if(g_overlay->handles.begin(), g_overlay->handles.end(),
                           [&](const ForeseeingDos::OpenFile& o) { return o.handle == handle; });
  if (open == g_overlay->handles.end()) return g_overlay->native->close(handle);
  g_overlay->handles.erase(open);
  return {};
}

// Nothing is locked: the check waits for no other node and keeps none waiting.
DosStatus ForeseeLock(DosHandle /*handle*/) { return {}; }

// The error a missing name gives: 3 when its directory is missing too.
uint16_t MissingError(const DosPathReport& report) {
  if (report.error != 0) return report.error;
  return report.finding == DosPathFinding::kNoDirectory ? kDosPathNotFound : kDosFileNotFound;
}

bool ExistsNow(const DosPathReport& report) {
  if (const ForeseenFile* file = FindFile(report)) return file->exists;
  return report.error == 0 && report.finding == DosPathFinding::kFound;
}

DosStatus ForeseeRename(const char* from, const char* to) {
  DosPathReport from_report = DescribeNow(from);
  DosPathReport to_report = DescribeNow(to);
  if (from_report.error != 0) return {from_report.error};
  if (to_report.error != 0) return {to_report.error};
  if (to_report.finding == DosPathFinding::kNoDirectory) return {kDosPathNotFound};
  if (!ExistsNow(from_report) || from_report.is_link) return {MissingError(from_report)};
  // As on DOS, an existing target is never replaced.
  if (ExistsNow(to_report) || (FindFile(to_report) == nullptr && to_report.is_link)) {
    return {kDosAccessDenied};
  }
  ForeseenFile* source = FindFile(from_report);
  if (source == nullptr) source = &AddFile(from, from_report);
  Load(*source);
  std::string bytes = std::move(source->bytes);
  source->bytes.clear();
  source->exists = false;
  ForeseenFile* target = FindFile(to_report);
  if (target == nullptr) target = &AddFile(to, to_report);
  target->bytes = std::move(bytes);
  target->exists = target->loaded = target->written = true;
  return {};
}

DosStatus ForeseeRemove(const char* name) {
  DosPathReport report = DescribeNow(name);
  ForeseenFile* file = FindFile(report);
  if (file == nullptr) {
    if (report.error != 0 || report.finding != DosPathFinding::kFound) {
      return {MissingError(report)};
    }
    if (report.is_directory || (!report.is_link && !report.writable)) return {kDosAccessDenied};
    file = &AddFile(name, report);
  } else if (!file->exists) {
    return {kDosFileNotFound};
  }
  Reallocate(file->loaded ? file->bytes.size() : file->disk_size, 0);
  file->exists = false;
  file->loaded = true;
  file->bytes.clear();
  return {};
}

DosStatus ForeseeCommit(DosHandle handle) {
  if (FindOpen(handle) == nullptr) return g_overlay->native->commit(handle);
  return {};
}

DosStatus ForeseeDescribe(const char* name, DosPathReport* report) {
  *report = DescribeNow(name);
  if (const ForeseenFile* file = FindFile(*report)) {
    report->finding = file->exists ? DosPathFinding::kFound : DosPathFinding::kNotFound;
    report->size = !file->exists ? 0 : file->loaded ? file->bytes.size() : file->disk_size;
    report->is_directory = report->is_other = report->is_link = false;
    report->writable = true;
  }
  return {report->error};
}

// A file of the run's own is refused where the disk holds a dangling link, a FIFO, a device or
// a directory under its name, is opened as open opens it, and is made as create makes it where
// nothing has the name. (A link to a file, or a file with a second name, which the native call
// refuses too, is foreseen as a file: the record it would hold only saves work.)
DosStatus ForeseeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  *handle = kNoHandle;
  DosPathReport report = DescribeNow(name);
  const ForeseenFile* file = FindFile(report);
  bool on_disk = report.error == 0 && report.finding == DosPathFinding::kFound;
  bool no_file = report.is_link || report.is_other || report.is_directory;
  if ((file == nullptr && on_disk && no_file) || (create && ExistsNow(report))) {
    Reached(name, true, kDosAccessDenied);
    return {kDosAccessDenied};
  }
  return create ? ForeseeCreate(name, 0, handle) : ForeseeOpen(name, mode, handle);
}

// The room the disk has now, less what this run's files take.
DosStatus ForeseeDiskRoom(DiskRoom* room) {
  if (g_overlay->room.cluster_size == 0) return g_overlay->native->disk_room(room);
  *room = g_overlay->room;
  return {};
}

// Only a lock that answers 1 makes and removes directories, and this table's never does; so they
// are answered as done, with nothing made, and there is nothing to wait for.
DosStatus ForeseeMakeDirectory(const char* /*name*/) { return {}; }

DosStatus ForeseeRemoveDirectory(const char* /*name*/) { return {}; }

void ForeseeIdle() {}

const DosCalls kForeseeingCalls = {
    ForeseeOpen,     ForeseeCreate,  ForeseeSeek,     ForeseeRead,          ForeseeWrite,
    ForeseeClose,    ForeseeLock,    ForeseeRename,   ForeseeRemove,        ForeseeCommit,
    ForeseeDescribe, ForeseeOpenOwn, ForeseeDiskRoom, ForeseeMakeDirectory, ForeseeRemoveDirectory,
    ForeseeIdle,
};

}  // namespace

std::string FileKey(std::string_view native) {
  std::string key;
  size_t start = 0;
  for (size_t i = 0; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/' && native[i] != '\\') continue;
    std::string_view part = native.substr(start, i - start);
    if (start == 0 && part.empty() && i < native.size()) key += '/';
    if (!part.empty() && part != ".") {
      if (!key.empty() && key.back() != '/') key += '/';
      key += part;
    }
    start = i + 1;
  }
  return key;
}

std::string ReadDiskBytes(const ForeseeingDos& overlay, const ForeseenFile& file, uint64_t limit) {
  std::string bytes;
  DosHandle handle = kNoHandle;
  if (!file.existed ||
      overlay.native->open(file.dos_name.c_str(), kOpenReadCompat, &handle).failed()) {
    return bytes;
  }
  std::string block(kLoadBlock, '\0');
  while (bytes.size() < limit) {
    uint16_t done = 0;
    if (overlay.native->read(handle, block.data(), kLoadBlock, &done).failed() || done == 0) break;
    bytes.append(block.data(), done);
  }
  (void)overlay.native->close(handle);
  if (bytes.size() > limit) bytes.resize(static_cast<size_t>(limit));
  return bytes;
}

ScopedForeseeingDos::ScopedForeseeingDos(ForeseeingDos& overlay, const DosCalls& native)
    : previous_overlay(std::exchange(g_overlay, &overlay)), installed(kForeseeingCalls) {
  overlay.native = &native;
  // A disk whose room cannot be told is taken as one that never fills.
  if (overlay.room.cluster_size == 0 && native.disk_room(&overlay.room).failed()) {
    overlay.room = DiskRoom{};
  }
}

ScopedForeseeingDos::~ScopedForeseeingDos() { g_overlay = previous_overlay; }

}  // namespace quorveln
