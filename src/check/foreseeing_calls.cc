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
// The handles of the locks' stamps, above those of the run's files.
constexpr DosHandle kFirstStampHandle = 0x7F00;
// What one read of the disk's bytes takes: small, as on DOS it comes from the program's heap.
constexpr uint16_t kLoadBlock = 4096;

ForeseeingCalls* g_foreseeing = nullptr;

DosPathReport DescribeOnDisk(const char* name) {
  DosPathReport report;
  (void)g_foreseeing->native->describe(name, &report);
  return report;
}

ForeseeingCalls::MadeDirectory* FindMadeDirectory(const std::string& capitals) {
  for (ForeseeingCalls::MadeDirectory& made : g_foreseeing->directories) {
    if (made.name == capitals) return &made;
  }
  return nullptr;
}

// The lock's directory the run made that holds `name`, which only this table holds: the lock's
// stamp, which the run makes, writes and removes there and never reads back. Null for any other
// name.
ForeseeingCalls::MadeDirectory* MadeDirectoryOf(const char* name) {
  std::string directory(name);
  size_t separator = directory.find_last_of("\\/");
  if (separator == std::string::npos) return nullptr;
  return FindMadeDirectory(UpperCased(directory.substr(0, separator)));
}

ForeseeingCalls::Stamp* FindStamp(DosHandle handle) {
  for (ForeseeingCalls::Stamp& stamp : g_foreseeing->stamps) {
    if (stamp.handle == handle) return &stamp;
  }
  return nullptr;
}

// A lock's stamp, once written, takes a cluster of the disk; false when none is left.
bool TakeCluster(ForeseeingCalls::MadeDirectory& made) {
  DiskRoom& room = g_foreseeing->volumes[made.volume].room;
  if (room.cluster_size != 0) {
    if (room.free_clusters == 0) return false;
    --room.free_clusters;
    if (made.volume == 0 && g_foreseeing->room.free_clusters > 0)
      --g_foreseeing->room.free_clusters;
  }
  ++made.clusters;
  return true;
}

ForeseenFile* FindFile(const DosPathReport& report);

// What `name` names now, after this run's removes and renames: where the run took away the
// file of that exact name, the lookup finds the one that matches it in letter case alone, or
// is ambiguous between several.
DosPathReport DescribeNow(const char* name, bool* found_twin = nullptr) {
  DosPathReport report = DescribeOnDisk(name);
  const ForeseenFile* file = FindFile(report);
  if (report.case_twins == 0 || file == nullptr || ExistsAtEnd(*file)) return report;
  if (report.case_twins > 1) {
    DosPathReport ambiguous;
    ambiguous.finding = DosPathFinding::kAmbiguous;
    ambiguous.error = kDosFileNotFound;
    return ambiguous;
  }
  if (found_twin != nullptr) *found_twin = true;
  return DescribeOnDisk(report.case_twin.c_str());
}

FileIdentity Identify(const ForeseeingCalls& f, const DosPathReport& report) {
  if (report.error != 0) {
    FileIdentity none;
    none.error = report.error;
    return none;
  }
  return f.foresight->identify(report.native.c_str());
}

FileIdentity Identify(const DosPathReport& report) { return Identify(*g_foreseeing, report); }

// Where the name `report` describes is, its last links followed or not; the file's identity
// where the system cannot tell a name's place.
FileIdentity PlaceOf(const ForeseeingCalls& f, const DosPathReport& report, bool follow) {
  if (report.error != 0 || f.foresight->place == nullptr) return Identify(f, report);
  return f.foresight->place(report.native.c_str(), follow);
}

// The file this run already changed that the name `report` describes reaches: what the run put
// at the name, or at the name its links lead to; otherwise the file by the system's identity,
// unless the run took that file from the name the disk reaches it by. Where the lookup folds
// case itself (Linux), a name the disk does not hold also finds a file this run made in any
// letter case, as the lookup does once the file is there.
ForeseenFile* FindFileIn(const ForeseeingCalls& f, const DosPathReport& report) {
  auto& files = const_cast<std::vector<ForeseenFile>&>(f.files);
  // A name the run emptied is found even where its links lead nowhere now.
  for (bool follow : {false, true}) {
    FileIdentity place = PlaceOf(f, report, follow);
    for (ForeseenFile& file : files) {
      if (file.by_name && SameFile(file.place, place)) return &file;
    }
  }
  FileIdentity id = Identify(f, report);
  if (id.error != 0) return nullptr;
  for (ForeseenFile& file : files) {
    if (!file.by_name && SameFile(file.identity, id)) return &file;
  }
  // A file the run moved onto a name, reached by another of its names.
  for (ForeseenFile& file : files) {
    if (file.by_name && ExistsAtEnd(file) && SameFile(file.identity, id)) return &file;
  }
  if (id.exists || SystemFoldsCase()) return nullptr;
  for (ForeseenFile& file : files) {
    const FileIdentity& made = file.identity;
    if (!made.exists && made.volume == id.volume && made.file == id.file &&
        UpperCased(made.name) == UpperCased(id.name)) {
      return &file;
    }
  }
  return nullptr;
}

ForeseenFile* FindFile(const DosPathReport& report) { return FindFileIn(*g_foreseeing, report); }

// From now on the record is what the name `report` describes reaches.
void BindToName(ForeseenFile& file, const DosPathReport& report) {
  file.by_name = true;
  file.place = PlaceOf(*g_foreseeing, report, false);
}

// The disk that holds `native`, among those the run writes to.
size_t VolumeOf(const std::string& native, const FileIdentity* known = nullptr) {
  std::vector<VolumeRoom>& volumes = g_foreseeing->volumes;
  // The disk of a file whose identity is known is found by it: asking a disk's room may read
  // much of it (on DOS, 36h counts the free clusters and the root is read).
  if (known != nullptr && known->error == 0) {
    for (size_t i = 0; i < volumes.size(); ++i) {
      if (volumes[i].volume == known->volume) return i;
    }
  }
  VolumeRoom found = g_foreseeing->foresight->room(native.c_str());
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (volumes[i].volume == found.volume) return i;
  }
  volumes.push_back(found);
  return volumes.size() - 1;
}

ForeseenFile& AddFile(const char* name, const DosPathReport& report) {
  ForeseenFile file;
  file.dos_name = name;
  file.identity = Identify(report);
  file.volume = VolumeOf(report.native, &file.identity);
  bool on_disk = report.finding == DosPathFinding::kFound && !report.is_directory &&
                 !report.is_dangling_link && file.identity.exists;
  // The disk's entry the file is, whose attributes a remove meets; none for a file the run makes.
  if (on_disk) file.native = report.native;
  file.fate = on_disk ? FileFate::kUnchanged : FileFate::kNone;
  file.disk_size = on_disk ? report.size : 0;
  file.kept = file.disk_size;
  const DosForesight& ask = *g_foreseeing->foresight;
  file.disk_taken = !on_disk               ? 0
                    : ask.taken == nullptr ? file.disk_size
                                           : ask.taken(report.native.c_str());
  g_foreseeing->files.push_back(std::move(file));
  return g_foreseeing->files.back();
}

// The bytes from `from` to `to` the file holds on the disk now: read through the native handle
// the run's open holds where it may read, so that reading takes no handle the run would not
// have, otherwise through an open of the file's name.
std::string ReadDiskRange(const ForeseeingCalls& f, const ForeseenFile& file, uint64_t from,
                          uint64_t to, const ForeseeingCalls::OpenFile* open = nullptr) {
  std::string bytes;
  bool own = open == nullptr || !open->held_reads;
  DosHandle handle = own ? kNoHandle : open->held;
  if (own && f.native->open(file.dos_name.c_str(), kOpenReadCompat, &handle).failed()) {
    return bytes;
  }
  FilePosition at = 0;
  if (!f.native->seek(handle, SeekOrigin::kStart, static_cast<FileOffset>(from), &at).failed()) {
    std::string block(kLoadBlock, '\0');
    uint16_t done = 0;
    while (bytes.size() < to - from &&
           !f.native->read(handle, block.data(), kLoadBlock, &done).failed() && done > 0) {
      bytes.append(block.data(), done);
    }
  }
  if (own) (void)f.native->close(handle);
  if (bytes.size() > to - from) bytes.resize(static_cast<size_t>(to - from));
  return bytes;
}

// Brings what the disk holds of the file from `from` on into memory, ahead of what the run wrote
// after it: the run reads or writes there. The rest stays on the disk.
void Unkeep(ForeseenFile& file, uint64_t from, const ForeseeingCalls::OpenFile* open = nullptr) {
  if (from >= file.kept) return;
  std::string disk = ReadDiskRange(*g_foreseeing, file, from, file.kept, open);
  // Where the disk holds less than it told (a file cut meanwhile), its size still stands.
  disk.resize(static_cast<size_t>(file.kept - from), '\0');
  file.bytes.insert(0, disk);
  file.kept = from;
}

// The file now holds what the run wrote.
void MarkWritten(ForeseenFile& file) {
  file.fate = OnDiskNow(file) ? FileFate::kRewritten : FileFate::kMade;
}

void MarkGone(ForeseenFile& file) {
  file.fate = OnDiskNow(file) ? FileFate::kRemoved : FileFate::kNone;
  file.kept = 0;
  file.bytes.clear();
}

size_t IndexOf(const ForeseenFile& file) {
  return static_cast<size_t>(&file - g_foreseeing->files.data());
}

ForeseeingCalls::OpenFile* FindOpen(DosHandle handle) {
  for (ForeseeingCalls::OpenFile& open : g_foreseeing->handles) {
    if (open.handle == handle) return &open;
  }
  return nullptr;
}

// Every handle this table hands out keeps a native one open, so the process runs out of handles
// where the run would.
uint16_t HoldHandle(DosHandle* held) { return g_foreseeing->foresight->hold(held).code; }

uint16_t OpenHandle(ForeseenFile& file, bool may_write, DosHandle held, bool held_reads,
                    DosHandle* handle) {
  DosHandle free_handle = kFirstOverlayHandle;
  while (FindOpen(free_handle) != nullptr) ++free_handle;
  g_foreseeing->handles.push_back({free_handle, IndexOf(file), 0, may_write, held, held_reads});
  *handle = free_handle;
  return 0;
}

// The bytes of its disk the file takes now: what the disk holds, until the run changes it.
uint64_t Taken(const ForeseenFile& file) {
  return file.fate == FileFate::kUnchanged ? file.disk_taken : SizeAtEnd(file);
}

uint64_t Clusters(const DiskRoom& room, uint64_t size) {
  uint64_t cluster = room.cluster_size;
  return cluster == 0 ? 0 : (size + cluster - 1) / cluster;
}

void Reallocate(DiskRoom& room, uint64_t before, uint64_t after) {
  uint64_t had = Clusters(room, before);
  uint64_t has = Clusters(room, after);
  uint64_t free_clusters = room.free_clusters + had - std::min(has, room.free_clusters + had);
  room.free_clusters = static_cast<uint32_t>(std::min<uint64_t>(free_clusters, UINT32_MAX));
}

// Gives the clusters of a file that shrinks from `before` to `after` bytes back to its disk, or
// takes those of one that grows.
void Reallocate(const ForeseenFile& file, uint64_t before, uint64_t after) {
  Reallocate(g_foreseeing->volumes[file.volume].room, before, after);
  if (file.volume == 0) Reallocate(g_foreseeing->room, before, after);
}

// The size a file of `size` bytes may grow to in the clusters left on its disk and under the
// process's file-size limit.
uint64_t LargestSize(const ForeseenFile& file, uint64_t size) {
  const DiskRoom& room = g_foreseeing->volumes[file.volume].room;
  uint64_t largest = room.cluster_size == 0
                         ? UINT64_MAX
                         : (Clusters(room, size) + room.free_clusters) * room.cluster_size;
  return std::min(largest, g_foreseeing->size_limit);
}

// The disk's entry of a file the run left there; null for one the run made or took away.
const char* DiskEntry(const ForeseenFile& file) {
  return ExistsAtEnd(file) && !file.native.empty() ? file.native.c_str() : nullptr;
}

// The entry of a file the run renamed onto the name `report` describes, whose attributes came
// with it (a read-only file stays read-only); null for any other file.
const char* MovedEntry(const ForeseenFile& file, const DosPathReport& report) {
  const char* entry = DiskEntry(file);
  return entry != nullptr && file.native != report.native ? entry : nullptr;
}

void Reached(const char* name, bool for_writing, uint16_t error) {
  g_foreseeing->reached.push_back({name, for_writing, error});
}

DosStatus ForeseeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  *handle = kNoHandle;
  // The check waits for no other node, so it never reads a stamp but its own: none.
  if (MadeDirectoryOf(name) != nullptr) return {kDosFileNotFound};
  bool for_writing = (mode & kAccessMask) != kAccessRead;
  if ((mode & kAccessMask) > kAccessReadWrite) return {kDosInvalidAccess};
  bool found_twin = false;
  DosPathReport report = DescribeNow(name, &found_twin);
  const char* on_disk = found_twin ? report.native.c_str() : name;
  ForeseenFile* file = FindFile(report);
  uint16_t error = 0;
  if (file == nullptr && !for_writing) {
    error = g_foreseeing->native->open(on_disk, mode, handle).code;
    if (error == 0) g_foreseeing->native_opens.push_back({*handle, name});
  } else {
    // The native open for writing changes nothing; its handle is kept while the run's is open.
    DosHandle held = kNoHandle;
    bool held_reads = false;
    if (file == nullptr) {
      error = g_foreseeing->native->open(on_disk, mode, &held).code;
      held_reads = (mode & kAccessMask) != kAccessWrite;
      if (error == 0) file = &AddFile(name, report);
    } else if (const char* entry = for_writing ? DiskEntry(*file) : nullptr) {
      // The disk's entry opened as the run opens it: its attributes refuse the open, and its mode
      // a read, as the native ones do.
      error = g_foreseeing->native->open(entry, mode, &held).code;
    } else {
      error = HoldHandle(&held);
      if (error == 0 && !ExistsAtEnd(*file)) error = kDosFileNotFound;
    }
    if (error == 0) {
      error = OpenHandle(*file, for_writing, held, held_reads, handle);
      FindOpen(*handle)->may_read = (mode & kAccessMask) != kAccessWrite;
    } else if (held != kNoHandle) {
      (void)g_foreseeing->native->close(held);
    }
  }
  Reached(name, for_writing, error);
  return {error};
}

// A new name takes one of its disk's free entries; with none left the create fails as the system
// says it does in a full directory.
uint16_t TakeEntry(size_t volume, const char* name) {
  uint32_t& entries = g_foreseeing->volumes[volume].room.free_entries;
  if (entries == kEntriesUntold) return 0;
  // Where a disk counts the names of one directory alone (a FAT root), a name elsewhere takes
  // none of them.
  const DosForesight& ask = *g_foreseeing->foresight;
  if (ask.room(name).room.free_entries == kEntriesUntold) return 0;
  if (entries == 0) return ask.no_entry_error;
  --entries;
  if (volume == 0 && g_foreseeing->room.free_entries != kEntriesUntold &&
      g_foreseeing->room.free_entries > 0) {
    --g_foreseeing->room.free_entries;
  }
  return 0;
}

// A name the run made and removes gives its entry back.
void GiveEntry(const ForeseenFile& file, const char* name) {
  uint32_t& entries = g_foreseeing->volumes[file.volume].room.free_entries;
  if (file.fate != FileFate::kMade || entries == kEntriesUntold ||
      g_foreseeing->foresight->room(name).room.free_entries == kEntriesUntold) {
    return;
  }
  ++entries;
  if (file.volume == 0 && g_foreseeing->room.free_entries != kEntriesUntold) {
    ++g_foreseeing->room.free_entries;
  }
}

DosStatus ForeseeCreate(const char* name, uint8_t /*attribute*/, DosHandle* handle) {
  *handle = kNoHandle;
  if (const ForeseeingCalls::MadeDirectory* made = MadeDirectoryOf(name)) {
    DosHandle stamp = kFirstStampHandle;
    while (FindStamp(stamp) != nullptr) ++stamp;
    g_foreseeing->stamps.push_back({stamp, made->name});
    *handle = stamp;
    return {};
  }
  DosPathReport report = DescribeNow(name);
  ForeseenFile* file = FindFile(report);
  const char* asked = file == nullptr ? name : MovedEntry(*file, report);
  uint16_t error = asked == nullptr ? 0 : g_foreseeing->foresight->create(asked);
  DosHandle held = kNoHandle;
  if (error == 0) error = HoldHandle(&held);
  if (error == 0 && file == nullptr) {
    file = &AddFile(name, report);
    if (!OnDiskNow(*file)) error = TakeEntry(file->volume, name);
    if (error != 0) g_foreseeing->files.pop_back();
  }
  if (error == 0) {
    // A name the run emptied gets a new file, not the one the disk holds elsewhere.
    if (file->by_name && !ExistsAtEnd(*file)) file->identity = file->place;
    Reallocate(*file, Taken(*file), 0);
    if (!ExistsAtEnd(*file)) file->native.clear();
    MarkWritten(*file);
    file->kept = 0;
    file->bytes.clear();
    error = OpenHandle(*file, true, held, false, handle);
  } else if (held != kNoHandle) {
    (void)g_foreseeing->native->close(held);
  }
  Reached(name, true, error);
  return {error};
}

DosStatus ForeseeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                      FilePosition* position) {
  ForeseeingCalls::OpenFile* open = FindOpen(handle);
  if (open == nullptr) return g_foreseeing->native->seek(handle, origin, offset, position);
  const ForeseenFile& file = g_foreseeing->files[open->file];
  int64_t base = origin == SeekOrigin::kStart     ? 0
                 : origin == SeekOrigin::kCurrent ? static_cast<int64_t>(open->position)
                                                  : static_cast<int64_t>(SizeAtEnd(file));
  int64_t target = base + offset;
  if (target < 0) return {kDosSeekError};
  open->position = static_cast<uint64_t>(target);
  *position = open->position;
  return {};
}

DosStatus ForeseeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  ForeseeingCalls::OpenFile* open = FindOpen(handle);
  if (open == nullptr) return g_foreseeing->native->read(handle, buffer, count, done);
  // The native handle answers a read it may not make: it is open on the file for writing alone,
  // or it is the system's own hold, which refuses as the native open would.
  if (!open->may_read) return g_foreseeing->native->read(open->held, buffer, count, done);
  ForeseenFile& file = g_foreseeing->files[open->file];
  Unkeep(file, open->position, open);
  uint64_t size = SizeAtEnd(file);
  uint64_t left = open->position < size ? size - open->position : 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(count, left));
  if (n > 0) std::memcpy(buffer, file.bytes.data() + (open->position - file.kept), n);
  open->position += n;
  *done = static_cast<uint16_t>(n);
  return {};
}

// Writes at the position as far as the free space and the file-size limit allow, as a full
// disk does: the short count is the only sign.
uint16_t WriteBytes(ForeseeingCalls::OpenFile& open, ForeseenFile& file, const void* buffer,
                    uint16_t count) {
  Unkeep(file, open.position, &open);
  uint64_t size = SizeAtEnd(file);
  uint64_t end = open.position + count;
  if (end > size) end = std::max<uint64_t>(std::min(end, LargestSize(file, size)), open.position);
  if (end <= open.position) return 0;
  if (end > size) {
    Reallocate(file, size, end);
    file.bytes.resize(static_cast<size_t>(end - file.kept), '\0');
  }
  uint16_t n = static_cast<uint16_t>(end - open.position);
  std::memcpy(file.bytes.data() + (open.position - file.kept), buffer, n);
  open.position += n;
  return n;
}

DosStatus ForeseeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  if (const ForeseeingCalls::Stamp* stamp = FindStamp(handle)) {
    ForeseeingCalls::MadeDirectory* made = FindMadeDirectory(stamp->directory);
    if (made != nullptr && made->clusters == 0 && !TakeCluster(*made)) return {};
    if (made != nullptr) made->stamp_size = count;
    *done = count;
    return {};
  }
  ForeseeingCalls::OpenFile* open = FindOpen(handle);
  // A handle of the native table was opened for reading, so the system refuses the write.
  if (open == nullptr) return g_foreseeing->native->write(handle, buffer, count, done);
  if (!open->may_write) return {kDosAccessDenied};
  ForeseenFile& file = g_foreseeing->files[open->file];
  MarkWritten(file);
  if (count == 0) {
    // A write of nothing cuts the file at the position, or fills it out to there.
    Reallocate(file, SizeAtEnd(file), open->position);
    if (open->position <= file.kept) {
      file.kept = open->position;
      file.bytes.clear();
    } else {
      file.bytes.resize(static_cast<size_t>(open->position - file.kept), '\0');
    }
    return {};
  }
  *done = WriteBytes(*open, file, buffer, count);
  return {};
}

DosStatus ForeseeClose(DosHandle handle) {
  if (ForeseeingCalls::Stamp* stamp = FindStamp(handle)) {
    g_foreseeing->stamps.erase(g_foreseeing->stamps.begin() +
                               (stamp - g_foreseeing->stamps.data()));
    return {};
  }
  std::vector<ForeseeingCalls::NativeOpen>& natives = g_foreseeing->native_opens;
  natives.erase(
      std::remove_if(natives.begin(), natives.end(),
                     [&](const ForeseeingCalls::NativeOpen& n) { return n.handle == handle; }),
      natives.end());
  auto open = std::find_if(g_foreseeing->handles.begin(), g_foreseeing->handles.end(),
                           [&](const ForeseeingCalls::OpenFile& o) { return o.handle == handle; });
  if (open == g_foreseeing->handles.end()) return g_foreseeing->native->close(handle);
  if (open->held != kNoHandle) (void)g_foreseeing->native->close(open->held);
  g_foreseeing->handles.erase(open);
  return {};
}

// Nothing is locked: the check waits for no other node and keeps none waiting. A lock another
// process holds now is asked without waiting and noted: the run would wait there. Where the
// system has no such lock, the lock fails as the native one does.
DosStatus ForeseeLock(DosHandle handle) {
  std::string name;
  if (const ForeseeingCalls::OpenFile* open = FindOpen(handle)) {
    const ForeseenFile& file = g_foreseeing->files[open->file];
    if (OnDiskNow(file)) name = file.dos_name;
  } else {
    for (const ForeseeingCalls::NativeOpen& native : g_foreseeing->native_opens) {
      if (native.handle == handle) name = native.dos_name;
    }
  }
  const DosForesight& ask = *g_foreseeing->foresight;
  if (uint16_t missing = ask.lock == nullptr ? 0 : ask.lock()) return {missing};
  uint32_t holder = name.empty() ? 0 : ask.lock_holder(name.c_str());
  if (holder != 0) g_foreseeing->lock_waits.push_back({name, holder});
  return {};
}

// The error a missing name gives: 3 when its directory is missing too.
uint16_t MissingError(const DosPathReport& report) {
  if (report.error != 0) return report.error;
  return report.finding == DosPathFinding::kNoDirectory ? kDosPathNotFound : kDosFileNotFound;
}

bool ExistsNow(const DosPathReport& report) {
  if (const ForeseenFile* file = FindFile(report)) return ExistsAtEnd(*file);
  return report.error == 0 && report.finding == DosPathFinding::kFound;
}

DosStatus ForeseeRename(const char* from, const char* to) {
  DosPathReport from_report = DescribeNow(from);
  DosPathReport to_report = DescribeNow(to);
  if (from_report.error != 0) return {from_report.error};
  if (to_report.error != 0) return {to_report.error};
  if (to_report.finding == DosPathFinding::kNoDirectory) {
    // Asked of `to` alone: DOSBox's rename finds no file where a DOS kernel finds no path.
    uint16_t error = g_foreseeing->foresight->rename(from, to, true);
    return {error != 0 ? error : kDosPathNotFound};
  }
  // A link on the disk that leads nowhere leads to a file the run made through it.
  ForeseenFile* source = FindFile(from_report);
  if (source != nullptr ? !ExistsAtEnd(*source)
                        : !ExistsNow(from_report) || from_report.is_dangling_link) {
    return {MissingError(from_report)};
  }
  // As on DOS, an existing target is never replaced.
  if (ExistsNow(to_report) || (FindFile(to_report) == nullptr && to_report.is_dangling_link)) {
    return {kDosAccessDenied};
  }
  bool made = source != nullptr && !OnDiskNow(*source);
  const DosForesight& ask = *g_foreseeing->foresight;
  if (uint16_t error = ask.rename(from, to, made)) return {error};
  // A name moved into a directory whose names the disk counts from one whose it does not (into a
  // FAT root) takes one of them.
  if (ask.room(from).room.free_entries == kEntriesUntold) {
    if (uint16_t error = TakeEntry(VolumeOf(to_report.native), to)) return {error};
  }
  if (source == nullptr) source = &AddFile(from, from_report);
  Unkeep(*source, 0);
  std::string bytes = std::move(source->bytes);
  std::string entry = std::move(source->native);
  source->native.clear();
  MarkGone(*source);
  // A file made through a link the disk holds: the link is the entry the rename takes away.
  if (source->fate == FileFate::kNone && from_report.finding == DosPathFinding::kFound) {
    source->fate = FileFate::kRemoved;
  }
  BindToName(*source, from_report);
  FileIdentity moved = source->identity;
  ForeseenFile* target = FindFile(to_report);
  if (target == nullptr) target = &AddFile(to, to_report);
  // The entry moves with its attributes: a read-only file renamed into place is still read-only.
  target->native = std::move(entry);
  target->bytes = std::move(bytes);
  target->kept = 0;
  target->identity = std::move(moved);
  MarkWritten(*target);
  BindToName(*target, to_report);
  return {};
}

DosStatus ForeseeRemove(const char* name) {
  // The stamp is a file the run made in a directory the run made: it goes where the directory
  // the lock's directory is in lets an entry the run made give up its name (an append-only
  // directory passes its attribute on to what is made in it).
  if (const ForeseeingCalls::MadeDirectory* made = MadeDirectoryOf(name)) {
    return {g_foreseeing->foresight->rename(made->name.c_str(), made->name.c_str(), true)};
  }
  DosPathReport report = DescribeNow(name);
  ForeseenFile* file = FindFile(report);
  if (file == nullptr) {
    if (report.error != 0) return {report.error};
    // The system tells what its remove meets, a missing name's directory too (DOSBox's remove
    // finds no file where a DOS kernel finds no path).
    if (uint16_t error = g_foreseeing->foresight->remove(name)) return {error};
    if (report.finding != DosPathFinding::kFound) return {MissingError(report)};
    file = &AddFile(name, report);
  } else if (!ExistsAtEnd(*file)) {
    return {kDosFileNotFound};
  } else {
    // The entry's own rules: where the run renamed it into place, those of the name it came from;
    // an entry the run made gives up its name where its directory lets it, as the stamp does.
    bool moved = !file->native.empty() && file->native != report.native;
    const char* entry = moved ? file->native.c_str() : name;
    uint16_t error = file->native.empty() ? g_foreseeing->foresight->rename(name, name, true)
                                          : g_foreseeing->foresight->remove(entry);
    if (error != 0) return {error};
  }
  Reallocate(*file, Taken(*file), 0);
  GiveEntry(*file, name);
  MarkGone(*file);
  BindToName(*file, report);
  return {};
}

DosStatus ForeseeCommit(DosHandle handle) {
  if (FindOpen(handle) == nullptr) return g_foreseeing->native->commit(handle);
  return {};
}

DosStatus ForeseeDescribe(const char* name, DosPathReport* report) {
  *report = DescribeNow(name);
  if (const ForeseenFile* file = FindFile(*report)) {
    bool exists = ExistsAtEnd(*file);
    report->finding = exists ? DosPathFinding::kFound : DosPathFinding::kNotFound;
    report->size = exists ? SizeAtEnd(*file) : 0;
    report->is_directory = report->is_other = report->is_dangling_link = false;
    report->writable = true;
  }
  return {report->error};
}

// A file of the run's own is refused where the disk holds a dangling link, a FIFO, a device or
// a directory under its name, and made as create makes it where nothing has the name. One the
// run has not touched is opened first by the native call, which opens it as it is (never
// through a link, and a file with a second name is refused) and changes nothing without create.
DosStatus ForeseeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  *handle = kNoHandle;
  DosPathReport report = DescribeNow(name);
  const ForeseenFile* file = FindFile(report);
  bool on_disk = report.error == 0 && report.finding == DosPathFinding::kFound;
  bool no_file = report.is_dangling_link || report.is_other || report.is_directory;
  if ((file == nullptr && on_disk && no_file) || (create && ExistsNow(report))) {
    Reached(name, true, kDosAccessDenied);
    return {kDosAccessDenied};
  }
  if (!create && file == nullptr) {
    DosHandle own = kNoHandle;
    uint16_t error = g_foreseeing->native->open_own(name, mode, false, &own).code;
    if (error != 0) {
      Reached(name, (mode & kAccessMask) != kAccessRead, error);
      return {error};
    }
    (void)g_foreseeing->native->close(own);
  }
  return create ? ForeseeCreate(name, 0, handle) : ForeseeOpen(name, mode, handle);
}

// The room the disk has now, less what this run's files take.
DosStatus ForeseeDiskRoom(DiskRoom* room) {
  if (g_foreseeing->room.cluster_size == 0) return g_foreseeing->native->disk_room(room);
  *room = g_foreseeing->room;
  return {};
}

// The locks' directories are made here only. One that stands on the disk (another node's, or
// one left behind) is taken as made too: the check waits for no other node.
DosStatus ForeseeMakeDirectory(const char* name) {
  DosPathReport report = DescribeNow(name);
  if (report.error != 0) return {report.error};
  if (report.finding == DosPathFinding::kNoDirectory) return {kDosPathNotFound};
  if (report.finding == DosPathFinding::kNotFound && !report.writable) return {kDosAccessDenied};
  // What a directory itself takes is the file system's affair (nothing on tmpfs, a block on
  // ext2, a cluster on FAT): counted where the system tells it, its stamp as a file. Where the
  // disk has not that much left, the system's own call is asked, which can only fail there.
  size_t volume = VolumeOf(report.native);
  const DosForesight& ask = *g_foreseeing->foresight;
  DiskRoom& room = g_foreseeing->volumes[volume].room;
  uint32_t clusters = room.cluster_size == 0 ? 0 : ask.directory_clusters;
  if (clusters > room.free_clusters) {
    return {ask.make_directory != nullptr ? ask.make_directory(name) : kDosAccessDenied};
  }
  room.free_clusters -= clusters;
  if (volume == 0 && g_foreseeing->room.free_clusters >= clusters) {
    g_foreseeing->room.free_clusters -= clusters;
  }
  g_foreseeing->directories.push_back({UpperCased(name), volume, 0, 0, clusters});
  return {};
}

DosStatus ForeseeRemoveDirectory(const char* name) {
  ForeseeingCalls::MadeDirectory* made = FindMadeDirectory(UpperCased(name));
  if (made == nullptr) return {};
  // One that stood on the disk the run took over, at once or after the wait for a holder that
  // never lets go: it goes from the disk with the stamp it held.
  DosPathReport standing = DescribeNow(made->name.c_str());
  if (standing.error == 0 && standing.finding == DosPathFinding::kFound && standing.is_directory) {
    for (const std::string& gone : {made->name + "\\STAMP", made->name}) {
      DosPathReport report = DescribeNow(gone.c_str());
      if (report.error != 0 || report.finding != DosPathFinding::kFound) continue;
      ForeseenFile* file = FindFile(report);
      if (file == nullptr) file = &AddFile(gone.c_str(), report);
      file->fate = FileFate::kRemoved;
      file->kept = 0;
      file->bytes.clear();
      BindToName(*file, report);
    }
  }
  DiskRoom& room = g_foreseeing->volumes[made->volume].room;
  if (room.cluster_size != 0) {
    room.free_clusters += made->clusters + made->own_clusters;
    if (made->volume == 0) {
      g_foreseeing->room.free_clusters += made->clusters + made->own_clusters;
    }
  }
  g_foreseeing->directories.erase(g_foreseeing->directories.begin() +
                                  (made - g_foreseeing->directories.data()));
  return {};
}

void ForeseeIdle() {}

const DosCalls kForeseeingCalls = {
    .open = ForeseeOpen,
    .create = ForeseeCreate,
    .seek = ForeseeSeek,
    .read = ForeseeRead,
    .write = ForeseeWrite,
    .close = ForeseeClose,
    .lock = ForeseeLock,
    .rename = ForeseeRename,
    .remove = ForeseeRemove,
    .commit = ForeseeCommit,
    .describe = ForeseeDescribe,
    .open_own = ForeseeOpenOwn,
    .disk_room = ForeseeDiskRoom,
    .make_directory = ForeseeMakeDirectory,
    .remove_directory = ForeseeRemoveDirectory,
    .idle = ForeseeIdle,
};

}  // namespace

bool OnDiskNow(const ForeseenFile& file) {
  return file.fate == FileFate::kUnchanged || file.fate == FileFate::kRewritten ||
         file.fate == FileFate::kRemoved;
}

bool ExistsAtEnd(const ForeseenFile& file) {
  return file.fate == FileFate::kUnchanged || file.fate == FileFate::kRewritten ||
         file.fate == FileFate::kMade;
}

const ForeseenFile* FileReachedBy(const ForeseeingCalls& foreseeing, std::string_view dos_name) {
  std::string name(dos_name);
  DosPathReport report;
  (void)foreseeing.native->describe(name.c_str(), &report);
  return FindFileIn(foreseeing, report);
}

uint64_t SizeAtEnd(const ForeseenFile& file) { return file.kept + file.bytes.size(); }

bool BytesUnchanged(const ForeseeingCalls& foreseeing, const ForeseenFile& file) {
  if (!OnDiskNow(file) || SizeAtEnd(file) != file.disk_size) return false;
  return file.bytes.empty() ||
         ReadDiskRange(foreseeing, file, file.kept, file.disk_size) == file.bytes;
}

ScopedForeseeingCalls::ScopedForeseeingCalls(ForeseeingCalls& foreseeing, const DosCalls& native)
    : previous_foreseeing(std::exchange(g_foreseeing, &foreseeing)), installed(kForeseeingCalls) {
  foreseeing.native = &native;
  foreseeing.foresight = &NativeForesight();
  // A room a test set stands for the current directory's disk; a disk whose room cannot be told
  // is taken as one that never fills.
  bool preset = foreseeing.room.cluster_size != 0;
  if (!preset && native.disk_room(&foreseeing.room).failed()) foreseeing.room = DiskRoom{};
  foreseeing.volumes.assign(1, foreseeing.foresight->room("."));
  if (preset) foreseeing.volumes[0].room = foreseeing.room;
  foreseeing.size_limit = foreseeing.foresight->file_size_limit();
}

ScopedForeseeingCalls::~ScopedForeseeingCalls() { g_foreseeing = previous_foreseeing; }

}  // namespace quorveln
