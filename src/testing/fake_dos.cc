/*
 * Acts as DOS for tests, with files, directories and open handles held in memory in a FakeDos.
 * Apart from the idle call, each call fills a record, asks the fault plan whether it must fail,
 * otherwise checks its arguments and changes the state, and ends in Log, which keeps the record
 * and hands back its error. The calls reach their state through g_fake, so they work only while a
 * ScopedFakeDos lives. Creating or writing a file marks its name uncommitted, and a simulated
 * power cut empties the files still marked.
 */
#include "testing/fake_dos.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorveln {

namespace {

constexpr DosHandle kFirstHandle = 5;  // 0-4 are the standard devices

// The fake that the table's calls work on. The calls are plain functions with no argument for it,
// and they use it without a null check.
FakeDos* g_fake = nullptr;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Returns the directory part of a name, without its last separator, or an empty string if there
// is none.
std::string DirectoryOf(const std::string& name) {
  // Searches from the end for the last separator: "C:\DATA\A.TXT" gives "C:\DATA". Both "A.TXT"
  // and "\A.TXT" give an empty string, which DirectoryExists accepts.
  for (size_t i = name.size(); i > 0; --i) {
    if (IsSeparator(name[i - 1])) return name.substr(0, i - 1);
  }
  return std::string();
}

bool DirectoryExists(const FakeDos& fake, const std::string& dir) {
  if (dir.empty() || dir.back() == ':') return true;  // the current or root directory, a drive
  if (fake.directories.count(dir) != 0) return true;
  // A file makes each directory above it exist without an entry in the set: "DATA\SUB\A.TXT" is
  // enough for "DATA" and "DATA\SUB". The separator test keeps "DATA2\A.TXT" from counting for
  // "DATA".
  for (const auto& [name, bytes] : fake.files) {
    if (name.size() > dir.size() && name.compare(0, dir.size(), dir) == 0 &&
        IsSeparator(name[dir.size()])) {
      return true;
    }
  }
  return false;
}

// Counts the call and returns the error of a fault that it hits, or 0 if there is none.
uint16_t CountAndFault(DosCall call) {
  const DosFault* fault = CountCall(g_fake->faults, call);
  return fault == nullptr ? 0 : fault->error;
}

DosCallRecord Record(DosCall call, DosHandle handle = kNoHandle) {
  DosCallRecord record;
  record.call = call;
  record.handle = handle;
  return record;
}

// Both failed and successful calls end here, after their changes to the state are made. The error
// comes back so that a caller can log and return in one statement.
uint16_t Log(DosCallRecord record) {
  uint16_t error = record.error;
  g_fake->log.push_back(record);
  // The state is copied once, when the log reaches the chosen length, so the call with that number
  // has already taken effect. It comes before the hook below, whose changes therefore stay out of
  // the copy.
  if (static_cast<int>(g_fake->log.size()) == g_fake->power_cut_after) {
    g_fake->files_at_power_cut = FilesAfterPowerCut(*g_fake);
    g_fake->directories_at_power_cut = g_fake->directories;
  }
  if (g_fake->after_call) g_fake->after_call(record);
  return error;
}

DosHandle FreeHandle() {
  // Gives the lowest free number, as DOS does, so a closed handle's number is soon used again.
  // Reaching kNoHandle means that none is left.
  for (DosHandle handle = kFirstHandle; handle < kNoHandle; ++handle) {
    if (g_fake->open_files.count(handle) == 0) return handle;
  }
  return kNoHandle;
}

FakeOpenFile* FindOpen(DosHandle handle) {
  auto it = g_fake->open_files.find(handle);
  return it == g_fake->open_files.end() ? nullptr : &it->second;
}

uint16_t OpenHandle(const std::string& name, uint8_t access, DosHandle* handle) {
  DosHandle free_handle = FreeHandle();
  if (free_handle == kNoHandle) return kDosTooManyOpenFiles;
  g_fake->open_files[free_handle] = FakeOpenFile{name, 0, access, std::nullopt};
  // Keeps the bytes as they are at the open, so reads through this handle do not see what is
  // written later.
  if (g_fake->reads_as_opened) g_fake->open_files[free_handle].read_back = g_fake->files[name];
  *handle = free_handle;
  return 0;
}

DosStatus FakeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  *handle = kNoHandle;
  DosCallRecord record = Record(DosCall::kOpen);
  record.name = name;
  record.mode = mode;
  record.error = CountAndFault(DosCall::kOpen);
  if (record.error == 0) {
    // The order of these tests decides which error is told when several apply: a bad access mode
    // comes before a name that cannot be opened, and a missing directory before a missing file.
    if ((mode & kAccessMask) > kAccessReadWrite) {
      record.error = kDosInvalidAccess;
    } else if (g_fake->others.count(record.name) != 0) {
      record.error = kDosAccessDenied;
    } else if (!DirectoryExists(*g_fake, DirectoryOf(record.name))) {
      record.error = kDosPathNotFound;
    } else if (g_fake->files.count(record.name) == 0) {
      record.error = kDosFileNotFound;
    } else {
      record.error = OpenHandle(record.name, mode & kAccessMask, handle);
    }
  }
  record.handle = *handle;
  return {Log(std::move(record))};
}

DosStatus FakeCreate(const char* name, uint8_t /*attribute*/, DosHandle* handle) {
  *handle = kNoHandle;
  DosCallRecord record = Record(DosCall::kCreate);
  record.name = name;
  record.error = CountAndFault(DosCall::kCreate);
  if (record.error == 0) {
    if (!DirectoryExists(*g_fake, DirectoryOf(record.name))) {
      record.error = kDosPathNotFound;
    } else if (g_fake->others.count(record.name) != 0) {
      record.error = kDosAccessDenied;
    } else {
      record.error = OpenHandle(record.name, kAccessReadWrite, handle);
      // The old contents are cleared only once a handle has been found, so a create that fails for
      // want of handles leaves an existing file as it was.
      if (record.error == 0) {
        g_fake->files[record.name].clear();
        g_fake->uncommitted.insert(record.name);
      }
    }
  }
  record.handle = *handle;
  return {Log(std::move(record))};
}

DosStatus FakeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset, FilePosition* position) {
  DosCallRecord record = Record(DosCall::kSeek, handle);
  record.mode = static_cast<uint8_t>(origin);
  record.size = offset;
  record.error = CountAndFault(DosCall::kSeek);
  FakeOpenFile* open = FindOpen(handle);
  if (record.error == 0 && open == nullptr) record.error = kDosInvalidHandle;
  if (record.error == 0) {
    // The sum is made in 64 bits, so a target below zero or above the 32-bit range is seen and not
    // wrapped. From the end of a 10-byte file, an offset of -4 gives position 6. A position past
    // the end is allowed, and the file does not grow until a write.
    int64_t base = origin == SeekOrigin::kStart ? 0
                   : origin == SeekOrigin::kCurrent
                       ? static_cast<int64_t>(open->position)
                       : static_cast<int64_t>(g_fake->files[open->name].size());
    int64_t target = base + offset;
    // A DOS file cannot be larger than 4 GiB.
    if (target < 0 || target > UINT32_MAX) {
      record.error = kDosSeekError;
    } else {
      open->position = static_cast<FilePosition>(target);
      *position = open->position;
      record.done = open->position;
    }
  }
  return {Log(std::move(record))};
}

DosStatus FakeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  DosCallRecord record = Record(DosCall::kRead, handle);
  record.size = count;
  record.error = CountAndFault(DosCall::kRead);
  FakeOpenFile* open = FindOpen(handle);
  if (record.error == 0 && open == nullptr) record.error = kDosInvalidHandle;
  if (record.error == 0 && open->access == kAccessWrite) record.error = kDosAccessDenied;
  if (record.error == 0) {
    const std::string& bytes = open->read_back ? *open->read_back : g_fake->files[open->name];
    // A position at or past the end leaves 0 bytes, which is a successful read of nothing, as at
    // the end of a DOS file. Without the comparison the unsigned subtraction would wrap.
    size_t left = open->position < bytes.size() ? bytes.size() - open->position : 0;
    size_t n = std::min<size_t>(count, left);
    if (n > 0) std::memcpy(buffer, bytes.data() + open->position, n);
    open->position += static_cast<FilePosition>(n);
    *done = static_cast<uint16_t>(n);
    record.done = *done;
  }
  return {Log(std::move(record))};
}

// Writes at the open file's position as far as the free space allows; returns the number of
// bytes moved.
uint16_t WriteBytes(FakeOpenFile& open, const void* buffer, uint16_t count) {
  std::string& bytes = g_fake->files[open.name];
  uint64_t size = bytes.size();
  uint64_t end = uint64_t{open.position} + count;
  // Only growth uses up space; overwriting bytes already in the file is free. With 10 bytes in the
  // file, position 8, a count of 6 and 2 bytes free, the end moves from 14 back to 12, and 4 bytes
  // are written. With position 20 and 5 bytes free, the end becomes 20 and nothing is written.
  if (end > size && end - size > g_fake->disk_free) {
    // Only what fits is written, and nothing if the gap before the position fills the disk.
    end = std::max<uint64_t>(size + g_fake->disk_free, open.position);
  }
  if (end <= open.position) return 0;
  uint64_t growth = end > size ? end - size : 0;
  // The unlimited value is a marker, so it must not be counted down.
  if (g_fake->disk_free != kUnlimitedDisk) g_fake->disk_free -= growth;
  // The new bytes are zeros, so a gap between the old end and the position reads as zeros.
  if (end > size) bytes.resize(static_cast<size_t>(end), '\0');
  uint16_t n = static_cast<uint16_t>(end - open.position);
  std::memcpy(bytes.data() + open.position, buffer, n);
  open.position += n;
  return n;
}

DosStatus FakeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  DosCallRecord record = Record(DosCall::kWrite, handle);
  record.size = count;
  record.error = CountAndFault(DosCall::kWrite);
  FakeOpenFile* open = FindOpen(handle);
  if (record.error == 0 && open == nullptr) record.error = kDosInvalidHandle;
  if (record.error == 0 && open->access == kAccessRead) record.error = kDosAccessDenied;
  if (record.error == 0) {
    if (count == 0) {
      // A write of zero bytes sets the file's length to the position, cutting it or filling it up
      // with zeros, as on DOS.
      g_fake->files[open->name].resize(open->position, '\0');
    } else {
      // WriteBytes moves the position by what fitted, so the start is kept for the case below.
      FilePosition start = open->position;
      *done = WriteBytes(*open, buffer, count);
      // Without this setting, a full disk shows as a count smaller than the one asked for, with no
      // error. With it, the call claims the whole count and moves the position as if all had been
      // written, while the file holds only what fitted; a caller finds the loss only by looking at
      // the file.
      if (g_fake->loses_writes_it_cannot_make && *done < count) {
        *done = count;
        open->position = start + count;
      }
    }
    // Marked even if no byte fitted. Closing the file does not take the mark away; FakeCommit
    // does.
    g_fake->uncommitted.insert(open->name);
    record.done = *done;
  }
  return {Log(std::move(record))};
}

DosStatus FakeClose(DosHandle handle) {
  DosCallRecord record = Record(DosCall::kClose, handle);
  record.error = CountAndFault(DosCall::kClose);
  if (record.error == 0 && g_fake->open_files.erase(handle) == 0) record.error = kDosInvalidHandle;
  return {Log(std::move(record))};
}

DosStatus FakeLock(DosHandle handle) {
  DosCallRecord record = Record(DosCall::kLock, handle);
  record.error = CountAndFault(DosCall::kLock);
  if (record.error == 0 && FindOpen(handle) == nullptr) record.error = kDosInvalidHandle;
  // Tested after the handle, so a handle that is not open gives its own error even where locking
  // is not there. No lock is remembered: a second lock on the same file succeeds too.
  if (record.error == 0 && g_fake->faults.lock_not_there) record.error = kDosInvalidFunction;
  return {Log(std::move(record))};
}

DosStatus FakeRename(const char* from, const char* to) {
  DosCallRecord record = Record(DosCall::kRename);
  record.name = from;
  record.error = CountAndFault(DosCall::kRename);
  std::string target = to;
  if (record.error == 0) {
    auto it = g_fake->files.find(record.name);
    if (!DirectoryExists(*g_fake, DirectoryOf(target))) {
      record.error = kDosPathNotFound;
    } else if (it == g_fake->files.end()) {
      // An existing target is refused, as on DOS, so a caller that wants to replace a file must
      // remove the old one first. Renaming a file to its own name is refused for the same reason.
      record.error = kDosFileNotFound;
    } else if (g_fake->files.count(target) != 0) {
      record.error = kDosAccessDenied;
    } else {
      std::string bytes = std::move(it->second);
      g_fake->files.erase(it);
      g_fake->files[target] = std::move(bytes);
      // The mark follows the bytes to the new name: a file written, renamed and never committed is
      // empty after a power cut under its new name.
      if (g_fake->uncommitted.erase(record.name) != 0) g_fake->uncommitted.insert(target);
    }
  }
  return {Log(std::move(record))};
}

DosStatus FakeRemove(const char* name) {
  DosCallRecord record = Record(DosCall::kRemove);
  record.name = name;
  record.error = CountAndFault(DosCall::kRemove);
  if (record.error == 0 && g_fake->files.erase(record.name) == 0) {
    record.error =
        DirectoryExists(*g_fake, DirectoryOf(record.name)) ? kDosFileNotFound : kDosPathNotFound;
  }
  // Drops the mark with the file, so a file later put under this name by other means does not
  // count as uncommitted.
  if (record.error == 0) g_fake->uncommitted.erase(record.name);
  return {Log(std::move(record))};
}

DosStatus FakeCommit(DosHandle handle) {
  DosCallRecord record = Record(DosCall::kCommit, handle);
  record.error = CountAndFault(DosCall::kCommit);
  FakeOpenFile* open = FindOpen(handle);
  if (record.error == 0 && open == nullptr) record.error = kDosInvalidHandle;
  // The mark is kept by file name, so a commit through one handle covers what was written through
  // every handle on that name.
  if (record.error == 0) g_fake->uncommitted.erase(open->name);
  return {Log(std::move(record))};
}

// Names are matched exactly, as by the other calls; every directory takes new files.
DosStatus FakeDescribe(const char* name, DosPathReport* report) {
  *report = DosPathReport{};
  DosCallRecord record = Record(DosCall::kDescribe);
  record.name = name;
  record.error = CountAndFault(DosCall::kDescribe);
  report->error = record.error;
  if (record.error == 0 && record.name.empty()) {
    record.error = report->error = kDosFileNotFound;
  } else if (record.error == 0) {
    report->native = record.name;
    auto file = g_fake->files.find(record.name);
    // A name found among the files is taken as a file; only otherwise is it tried as a directory,
    // including one that exists just through a file below it.
    bool is_directory = file == g_fake->files.end() && DirectoryExists(*g_fake, record.name);
    if (file != g_fake->files.end() || is_directory) {
      report->finding = DosPathFinding::kFound;
      report->is_directory = is_directory;
      report->size = is_directory ? 0 : file->second.size();
    } else {
      report->finding = DirectoryExists(*g_fake, DirectoryOf(record.name))
                            ? DosPathFinding::kNotFound
                            : DosPathFinding::kNoDirectory;
    }
    // Holds for a file that could be made as well as for one that exists; only a missing directory
    // rules it out.
    report->writable = report->finding != DosPathFinding::kNoDirectory;
    record.size = static_cast<int64_t>(report->size);
  }
  return {Log(std::move(record))};
}

// Opens or makes a file of the program's own, refusing a link or a name that is no file.
uint16_t OpenOwnFile(const std::string& name, uint8_t mode, bool create, DosHandle* handle) {
  bool exists = g_fake->files.count(name) != 0;
  if ((mode & kAccessMask) > kAccessReadWrite) return kDosInvalidAccess;
  // A create never takes over an existing file: the second of two creates of one name is refused,
  // so a caller can tell that it made the file itself. Links are refused here, whereas FakeOpen
  // does not look at them.
  if (g_fake->others.count(name) != 0 || g_fake->links.count(name) != 0 || (create && exists)) {
    return kDosAccessDenied;
  }
  if (!DirectoryExists(*g_fake, DirectoryOf(name))) return kDosPathNotFound;
  if (!exists && !create) return kDosFileNotFound;
  // A created file is opened for reading and writing whatever access was asked for, since its
  // maker has to fill it.
  uint16_t error = OpenHandle(name, create ? kAccessReadWrite : mode & kAccessMask, handle);
  if (error == 0 && create) {
    g_fake->files[name].clear();
    g_fake->uncommitted.insert(name);
  }
  return error;
}

DosStatus FakeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  *handle = kNoHandle;
  DosCallRecord record = Record(DosCall::kOpenOwn);
  record.name = name;
  record.mode = mode;
  record.error = CountAndFault(DosCall::kOpenOwn);
  if (record.error == 0) record.error = OpenOwnFile(record.name, mode, create, handle);
  record.handle = *handle;
  return {Log(std::move(record))};
}

DosStatus FakeDiskRoom(DiskRoom* room) {
  *room = DiskRoom{};
  DosCallRecord record = Record(DosCall::kDiskRoom);
  record.error = CountAndFault(DosCall::kDiskRoom);
  if (record.error == 0) {
    room->cluster_size = g_fake->cluster_size;
    // Whole clusters only: 10000 bytes free with clusters of 4096 are told as 2. The cap comes
    // before the cast, because a larger number would lose its high bits. The told amount, where
    // set, changes only this answer, while writes still go by disk_free, so the two can be made to
    // disagree.
    room->free_clusters = static_cast<uint32_t>(std::min<uint64_t>(
        g_fake->told_free.value_or(g_fake->disk_free) / g_fake->cluster_size, 0xFFFFFFFF));
    room->free_entries = g_fake->free_entries;
  }
  return {Log(std::move(record))};
}

DosStatus FakeMakeDirectory(const char* name) {
  DosCallRecord record = Record(DosCall::kMakeDirectory);
  record.name = name;
  record.error = CountAndFault(DosCall::kMakeDirectory);
  if (record.error == 0) {
    if (!DirectoryExists(*g_fake, DirectoryOf(record.name))) {
      record.error = kDosPathNotFound;
    } else if (g_fake->files.count(record.name) != 0 || DirectoryExists(*g_fake, record.name)) {
      record.error = kDosAccessDenied;
    } else {
      g_fake->directories.insert(record.name);
    }
  }
  return {Log(std::move(record))};
}

DosStatus FakeRemoveDirectory(const char* name) {
  DosCallRecord record = Record(DosCall::kRemoveDirectory);
  record.name = name;
  record.error = CountAndFault(DosCall::kRemoveDirectory);
  if (record.error == 0) {
    if (g_fake->directories.count(record.name) == 0) {
      record.error = kDosPathNotFound;
    } else {
      // The entry is taken out first because DirectoryExists would otherwise find it. What it
      // still finds after that is a file below the name, and then the entry goes back.
      g_fake->directories.erase(record.name);
      // One that holds a file still exists; DOS refuses to remove it.
      if (DirectoryExists(*g_fake, record.name)) {
        g_fake->directories.insert(record.name);
        record.error = kDosAccessDenied;
      }
    }
  }
  return {Log(std::move(record))};
}

void FakeIdle() {
  // Counted by its kind only: it has nothing to fail, so a fault on every call passes it by.
  ++g_fake->faults.calls_made[static_cast<int>(DosCall::kIdle)];
  // Time passes only through this step, so a loop that idles until a deadline ends without real
  // waiting. With no clock set, the call is only counted and logged.
  if (g_fake->clock != nullptr) AdvanceClock(*g_fake->clock, g_fake->idle_seconds);
  (void)Log(Record(DosCall::kIdle));
}

// Filled by position, so the order must be that of the fields in DosCalls; two entries of the same
// signature, such as FakeClose and FakeLock, could be swapped without a compile error.
const DosCalls kFakeCalls = {
    FakeOpen,     FakeCreate,  FakeSeek,     FakeRead,          FakeWrite,
    FakeClose,    FakeLock,    FakeRename,   FakeRemove,        FakeCommit,
    FakeDescribe, FakeOpenOwn, FakeDiskRoom, FakeMakeDirectory, FakeRemoveDirectory,
    FakeIdle,
};

}  // namespace

// Remembers the fake in use before, so scopes can be nested as long as they end in reverse order.
// Only a reference is taken: the fake must outlive the scope.
ScopedFakeDos::ScopedFakeDos(FakeDos& fake)
    : previous_fake(std::exchange(g_fake, &fake)), installed(kFakeCalls) {}

// The body runs before the members are destroyed, so the former fake is back before the installed
// table is given up.
ScopedFakeDos::~ScopedFakeDos() { g_fake = previous_fake; }

void FailCall(FakeDos& fake, DosCall call, int nth, uint16_t error) {
  FailCall(fake.faults, call, nth, error);
}

void FailCallsFrom(FakeDos& fake, DosCall call, int nth, uint16_t error) {
  FailCallsFrom(fake.faults, call, nth, error);
}

int CountCalls(const FakeDos& fake, DosCall call) {
  return fake.faults.calls_made[static_cast<int>(call)];
}

// Gives the size asked for and not the amount moved, in the order of the calls, failed ones
// included; for a seek it is the offset.
std::vector<int64_t> CallSizes(const FakeDos& fake, DosCall call) {
  std::vector<int64_t> sizes;
  for (const DosCallRecord& record : fake.log) {
    if (record.call == call) sizes.push_back(record.size);
  }
  return sizes;
}

// A file still marked keeps its name but loses all its bytes, even those committed before its last
// write. Creates, renames and removals stand as they were made. The fake itself is left unchanged,
// since the work is done on a copy.
std::map<std::string, std::string> FilesAfterPowerCut(const FakeDos& fake) {
  std::map<std::string, std::string> files = fake.files;
  for (const std::string& name : fake.uncommitted) {
    auto it = files.find(name);
    if (it != files.end()) it->second.clear();
  }
  return files;
}

void AdvanceClock(ScopedFixedClock& clock, int seconds) {
  constexpr int kSecondsADay = 24 * 60 * 60;
  // Reckoned in seconds since midnight, so one division carries into the day: 23:59:50 and 20
  // seconds make 86410, which is one day and 10 seconds, or 00:00:10 on the next day.
  int of_day = clock.time.hour * 3600 + clock.time.minute * 60 + clock.time.second + seconds;
  clock.date.day = static_cast<uint16_t>(clock.date.day + of_day / kSecondsADay);
  of_day %= kSecondsADay;
  clock.time.hour = static_cast<uint16_t>(of_day / 3600);
  clock.time.minute = static_cast<uint16_t>(of_day / 60 % 60);
  clock.time.second = static_cast<uint16_t>(of_day % 60);
}

bool IsOpen(const FakeDos& fake, const std::string& name) {
  for (const auto& [handle, open] : fake.open_files) {
    if (open.name == name) return true;
  }
  return false;
}

}  // namespace quorveln
