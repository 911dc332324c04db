// The DOS handle services on top of the Win32 file API. Windows inherited DOS's sharing modes
// and error codes, so the sharing bits are enforced between processes just as DOS's file sharing
// enforces them between the host's nodes, and the common error codes (2 file not found, 3 path
// not found, 4 no handle left, 5 access denied, 32 sharing violation) are passed through
// unchanged. This file and the other *_win32.cc files are the only ones that see Windows error
// codes.

#include <windows.h>

#include <string>

#include "platform/dos_path.h"
#include "platform/dos_services.h"
#include "platform/wide_text_win32.h"

namespace quorveln {

namespace {

// DOS hands out handles from 5 up, because 0 to 4 are the standard devices, and gives a process
// at most 255 of them.
constexpr DosHandle kFirstHandle = 5;
constexpr DosHandle kHandleLimit = 255;

// The last of the error codes DOS itself defines; Windows kept their numbers and meanings.
constexpr DWORD kLastDosErrorCode = 0x58;

// Bits 4 to 6 of the open mode byte.
constexpr int kShareShift = 4;
constexpr uint8_t kShareBits = 0x07;
constexpr uint8_t kShareCompatibility = 0;
constexpr uint8_t kShareDenyAll = 1;
constexpr uint8_t kShareDenyWrite = 2;
constexpr uint8_t kShareDenyRead = 3;
constexpr uint8_t kShareDenyNone = 4;

// The attribute bits of DOS's create that have the same values in Windows: read-only, hidden,
// system and archive.
constexpr uint8_t kCreateAttributes = 0x27;

struct HandleSlot {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool locked = false;
};

HandleSlot g_slots[kHandleLimit];

// What kind of call failed decides part of the DOS code: a handle's read or write fails as a
// read or write fault whatever the cause, as DOS reports it.
enum class CallKind : uint8_t { kGeneral, kRead, kWrite };

uint16_t DosErrorFromWin32(DWORD error, CallKind kind = CallKind::kGeneral) {
  if (kind != CallKind::kGeneral) {
    if (error == ERROR_INVALID_HANDLE) return kDosInvalidHandle;
    return kind == CallKind::kRead ? kDosReadFault : kDosWriteFault;
  }
  // DOS reports a name that exists, where a rename, a create-new or a new directory needs a new
  // one, as access denied.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return kDosAccessDenied;
  if (error >= 1 && error <= kLastDosErrorCode) return static_cast<uint16_t>(error);
  switch (error) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kDosPathNotFound;
    case ERROR_NEGATIVE_SEEK:
      return kDosSeekError;
    case ERROR_DISK_FULL:
      return kDosWriteFault;
    default:
      return kDosAccessDenied;
  }
}

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

HandleSlot* FindSlot(DosHandle handle) {
  if (handle < kFirstHandle || handle >= kHandleLimit) return nullptr;
  HandleSlot* slot = &g_slots[handle];
  return slot->file == INVALID_HANDLE_VALUE ? nullptr : slot;
}

// Returns the lowest free DOS handle, as DOS hands them out, or kNoHandle if all are taken.
DosHandle FreeHandle() {
  for (DosHandle handle = kFirstHandle; handle < kHandleLimit; ++handle) {
    if (g_slots[handle].file == INVALID_HANDLE_VALUE) return handle;
  }
  return kNoHandle;
}

uint16_t WidePath(const char* name, std::wstring* wide) {
  std::string native;
  if (uint16_t error = TranslateDosPath(name, &native)) return error;
  *wide = WideFromCp437(native);
  return 0;
}

bool DesiredAccess(uint8_t mode, DWORD* access) {
  switch (mode & kAccessMask) {
    case kAccessRead:
      *access = GENERIC_READ;
      return true;
    case kAccessWrite:
      *access = GENERIC_WRITE;
      return true;
    case kAccessReadWrite:
      *access = GENERIC_READ | GENERIC_WRITE;
      return true;
    default:
      return false;
  }
}

// What the sharing mode allows other opens of the file to do. Compatibility mode is treated as
// allowing others to read and write, as DOS treats it between different programs.
bool ShareFlags(uint8_t mode, DWORD* share) {
  switch ((mode >> kShareShift) & kShareBits) {
    case kShareCompatibility:
    case kShareDenyNone:
      *share = FILE_SHARE_READ | FILE_SHARE_WRITE;
      return true;
    case kShareDenyAll:
      *share = 0;
      return true;
    case kShareDenyWrite:
      *share = FILE_SHARE_READ;
      return true;
    case kShareDenyRead:
      *share = FILE_SHARE_WRITE;
      return true;
    default:
      return false;
  }
}

// Keeps `file` under a free DOS handle if it is a file on a disk; a console, a pipe or a device
// is closed again and refused, as DOS's access denied, so that the run never waits on one.
uint16_t KeepDiskFile(HANDLE file, DosHandle free_handle, DosHandle* handle) {
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kDosAccessDenied;
  }
  g_slots[free_handle] = HandleSlot{file, false};
  *handle = free_handle;
  return 0;
}

uint16_t OpenFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD attributes, DosHandle* handle) {
  DosHandle free_handle = FreeHandle();
  if (free_handle == kNoHandle) return kDosTooManyOpenFiles;
  HANDLE file = CreateFileW(path.c_str(), access, share, nullptr, disposition, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return DosErrorFromWin32(GetLastError());
  return KeepDiskFile(file, free_handle, handle);
}

DosStatus NativeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  *handle = kNoHandle;
  DWORD access = 0;
  DWORD share = 0;
  if (!DesiredAccess(mode, &access) || !ShareFlags(mode, &share)) return {kDosInvalidAccess};
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  // Without backup semantics a directory cannot be opened, which matches DOS's "access denied".
  return {OpenFile(path, access, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, handle)};
}

DosStatus NativeCreate(const char* name, uint8_t attribute, DosHandle* handle) {
  *handle = kNoHandle;
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  DWORD attributes = attribute & kCreateAttributes;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  // DOS's create opens the file for reading and writing in compatibility mode.
  return {OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   CREATE_ALWAYS, attributes, handle)};
}

DosStatus NativeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                     FilePosition* position) {
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  DWORD method = origin == SeekOrigin::kStart     ? FILE_BEGIN
                 : origin == SeekOrigin::kCurrent ? FILE_CURRENT
                                                  : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER result;
  if (!SetFilePointerEx(slot->file, distance, &result, method)) {
    return {DosErrorFromWin32(GetLastError())};
  }
  *position = static_cast<FilePosition>(result.QuadPart);
  return {};
}

DosStatus NativeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  DWORD read = 0;
  if (!ReadFile(slot->file, buffer, count, &read, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {};
    return {DosErrorFromWin32(error, CallKind::kRead)};
  }
  *done = static_cast<uint16_t>(read);
  return {};
}

// On a write of zero bytes, DOS truncates the file at the current position.
uint16_t SetEndAtPosition(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return 0;
  if (!SetEndOfFile(file)) return DosErrorFromWin32(GetLastError());
  return 0;
}

DosStatus NativeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  if (count == 0) return {SetEndAtPosition(slot->file)};
  const char* bytes = static_cast<const char*>(buffer);
  DWORD written = 0;
  while (written < count) {
    DWORD moved = 0;
    if (!WriteFile(slot->file, bytes + written, count - written, &moved, nullptr)) {
      DWORD error = GetLastError();
      *done = static_cast<uint16_t>(written);
      // DOS reports a full disk as a short write, not as an error.
      if (IsDiskFull(error)) return {};
      return {DosErrorFromWin32(error, CallKind::kWrite)};
    }
    if (moved == 0) break;
    written += moved;
  }
  *done = static_cast<uint16_t>(written);
  return {};
}

DosStatus NativeClose(DosHandle handle) {
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  // Windows releases a lock left at the close only when it gets round to it, so a waiting run
  // could keep waiting after we are done; the lock is released first.
  if (slot->locked) {
    OVERLAPPED whole = {};
    UnlockFileEx(slot->file, 0, MAXDWORD, MAXDWORD, &whole);
  }
  BOOL closed = CloseHandle(slot->file);
  *slot = HandleSlot{};
  return {closed ? uint16_t{0} : DosErrorFromWin32(GetLastError(), CallKind::kWrite)};
}

DosStatus NativeLock(DosHandle handle) {
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  OVERLAPPED whole = {};
  if (!LockFileEx(slot->file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &whole)) {
    // A file system that keeps no locks leaves the directory lock alone.
    return {GetLastError() == ERROR_INVALID_FUNCTION ? kDosInvalidFunction : kDosLockViolation};
  }
  slot->locked = true;
  return {};
}

DosStatus NativeRename(const char* from, const char* to) {
  std::wstring from_path;
  std::wstring to_path;
  if (uint16_t error = WidePath(from, &from_path)) return {error};
  if (uint16_t error = WidePath(to, &to_path)) return {error};
  // Without MOVEFILE_REPLACE_EXISTING the move fails if the target exists, as DOS's rename
  // does (DOS reports it as access denied). With write-through, the call returns only once the
  // new name is on the disk.
  if (!MoveFileExW(from_path.c_str(), to_path.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return {DosErrorFromWin32(GetLastError())};
  }
  return {};
}

DosStatus NativeRemove(const char* name) {
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  if (!DeleteFileW(path.c_str())) return {DosErrorFromWin32(GetLastError())};
  return {};
}

DosStatus NativeCommit(DosHandle handle) {
  HandleSlot* slot = FindSlot(handle);
  if (slot == nullptr) return {kDosInvalidHandle};
  // A console or a pipe has nothing to flush.
  if (GetFileType(slot->file) != FILE_TYPE_DISK) return {};
  if (FlushFileBuffers(slot->file)) return {};
  return {DosErrorFromWin32(GetLastError(), CallKind::kWrite)};
}

DosStatus NativeDescribe(const char* name, DosPathReport* report) {
  *report = DescribeNativePath(name);
  return {report->error};
}

// A file of our own is opened as the link or junction itself (FILE_FLAG_OPEN_REPARSE_POINT), so
// a link is refused rather than followed, and so is a file with a second hard link.
DosStatus NativeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  *handle = kNoHandle;
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  if (!create && !DesiredAccess(mode, &access)) return {kDosInvalidAccess};
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  DosHandle own = kNoHandle;
  uint16_t error = OpenFile(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            create ? CREATE_NEW : OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, &own);
  if (error != 0) return {error};
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(g_slots[own].file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks != 1) {
    (void)NativeClose(own);
    return {kDosAccessDenied};
  }
  *handle = own;
  return {};
}

DosStatus NativeDiskRoom(DiskRoom* room) {
  *room = DiskRoom{};
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD total_clusters = 0;
  ULARGE_INTEGER available;
  // The free clusters that this user's quota still allows, from the bytes it may take.
  if (!GetDiskFreeSpaceW(nullptr, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                         &total_clusters) ||
      !GetDiskFreeSpaceExW(nullptr, &available, nullptr, nullptr)) {
    return {DosErrorFromWin32(GetLastError())};
  }
  room->cluster_size = sectors_per_cluster * bytes_per_sector;
  if (room->cluster_size == 0) return {kDosAccessDenied};
  ULONGLONG clusters = available.QuadPart / room->cluster_size;
  room->free_clusters = static_cast<uint32_t>(clusters < 0xFFFFFFFF ? clusters : 0xFFFFFFFF);
  return {};
}

DosStatus NativeMakeDirectory(const char* name) {
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  if (!CreateDirectoryW(path.c_str(), nullptr)) {
    return {DosErrorFromWin32(GetLastError())};
  }
  return {};
}

DosStatus NativeRemoveDirectory(const char* name) {
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return {error};
  if (!RemoveDirectoryW(path.c_str())) return {DosErrorFromWin32(GetLastError())};
  return {};
}

void NativeIdle() { Sleep(1); }

const DosCalls kNativeCalls = {
    NativeOpen,     NativeCreate,  NativeSeek,     NativeRead,          NativeWrite,
    NativeClose,    NativeLock,    NativeRename,   NativeRemove,        NativeCommit,
    NativeDescribe, NativeOpenOwn, NativeDiskRoom, NativeMakeDirectory, NativeRemoveDirectory,
    NativeIdle,
};

// What the calls above would meet, asked without changing anything: the file's identity by its
// handle, the same open without CREATE_ALWAYS, the attributes a remove or a rename meets.

std::wstring DirectoryOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/:");
  if (separator == std::wstring::npos) return L".";
  std::wstring dir = path.substr(0, separator + 1);
  // "C:" alone is the drive's current directory.
  return dir.back() == L':' ? dir + L"." : dir;
}

std::wstring LastNameOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The volume and the file index of what `path` names, a directory included.
bool IdentifyEntry(const std::wstring& path, uint64_t* volume, uint64_t* file) {
  HANDLE entry =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(entry, &info) != 0;
  CloseHandle(entry);
  if (!known) return false;
  *volume = info.dwVolumeSerialNumber;
  *file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

FileIdentity NativeIdentify(const char* name) {
  FileIdentity id;
  std::wstring path;
  if ((id.error = WidePath(name, &path)) != 0) return id;
  if (IdentifyEntry(path, &id.volume, &id.file)) {
    id.exists = true;
    return id;
  }
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    id.error = kDosAccessDenied;
    return id;
  }
  if (!IdentifyEntry(DirectoryOf(path), &id.volume, &id.file)) {
    id.error = kDosPathNotFound;
    return id;
  }
  id.name = Cp437FromWide(LastNameOf(path));
  return id;
}

DWORD AttributesOf(const std::wstring& path, uint16_t* error) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  *error = attributes == INVALID_FILE_ATTRIBUTES ? DosErrorFromWin32(GetLastError()) : 0;
  return attributes;
}

// What a remove of `path` meets in its attributes: the look-up's error, or 5 for a directory or a
// read-only file, which refuse it (wine's too, to root).
uint16_t RefusalByAttributes(const std::wstring& path) {
  uint16_t error = 0;
  DWORD attributes = AttributesOf(path, &error);
  if (error != 0) return error;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ? kDosAccessDenied
                                                                                  : 0;
}

// The create's own open without CREATE_ALWAYS: the system, not a rule of ours, says whether a
// read-only file or a directory may be written over (wine lets root write a read-only file, as
// the create itself then does), and a name it does not find is one the create makes.
uint16_t ForeseeNativeCreate(const char* name) {
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return error;
  DosHandle handle = kNoHandle;
  uint16_t error = OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, &handle);
  if (error == 0) (void)NativeClose(handle);
  return error == kDosFileNotFound ? 0 : error;
}

uint16_t ForeseeNativeRemove(const char* name) {
  std::wstring path;
  if (uint16_t error = WidePath(name, &path)) return error;
  return RefusalByAttributes(path);
}

uint16_t ForeseeNativeRename(const char* from, const char* to, bool from_made) {
  std::wstring from_path;
  std::wstring to_path;
  if (uint16_t error = WidePath(from, &from_path)) return error;
  if (uint16_t error = WidePath(to, &to_path)) return error;
  uint16_t error = 0;
  if (!from_made) (void)AttributesOf(from_path, &error);
  if (error != 0) return error;
  DWORD to_dir = GetFileAttributesW(DirectoryOf(to_path).c_str());
  if (to_dir == INVALID_FILE_ATTRIBUTES || (to_dir & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return kDosPathNotFound;
  }
  return 0;
}

// LockFileEx, as NativeLock takes it, tried without waiting.
uint32_t LockHolder(const char* name) {
  std::wstring path;
  if (WidePath(name, &path) != 0) return 0;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  OVERLAPPED whole = {};
  bool held = !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                          MAXDWORD, &whole);
  if (!held) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(file);
  // Windows does not name a lock's holder.
  return held ? kHolderUntold : 0;
}

VolumeRoom RoomOf(const char* name) {
  VolumeRoom volume;
  std::wstring path;
  if (WidePath(name, &path) != 0) path = L".";
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return volume;
  DWORD serial = 0;
  if (GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    volume.volume = serial;
  }
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD total_clusters = 0;
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceW(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                         &total_clusters) ||
      !GetDiskFreeSpaceExW(root, &available, nullptr, nullptr)) {
    return volume;
  }
  uint32_t cluster = sectors_per_cluster * bytes_per_sector;
  if (cluster == 0) return volume;
  ULONGLONG clusters = available.QuadPart / cluster;
  volume.room.cluster_size = cluster;
  volume.room.free_clusters = static_cast<uint32_t>(clusters < 0xFFFFFFFF ? clusters : 0xFFFFFFFF);
  return volume;
}

// One of the DOS handles, on the NUL device.
DosStatus HoldHandle(DosHandle* handle) {
  *handle = kNoHandle;
  DosHandle free_handle = FreeHandle();
  if (free_handle == kNoHandle) return {kDosTooManyOpenFiles};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return {DosErrorFromWin32(GetLastError())};
  g_slots[free_handle] = HandleSlot{nul, false};
  *handle = free_handle;
  return {};
}

EntryFacts FactsOf(const char* name) {
  EntryFacts facts;
  std::wstring path;
  if (WidePath(name, &path) != 0) return facts;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.kind =
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kDirectory : EntryKind::kFile;
  return facts;
}

uint64_t FileSizeLimit() { return UINT64_MAX; }

// The path the open of `path` reaches, its links followed, or `path` itself where none opens.
std::wstring FollowedPath(const std::wstring& path) {
  HANDLE entry =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return path;
  wchar_t followed[MAX_PATH + 1];
  DWORD length = GetFinalPathNameByHandleW(entry, followed, MAX_PATH + 1, 0);
  CloseHandle(entry);
  return length == 0 || length > MAX_PATH ? path : std::wstring(followed, length);
}

// Where `name` is as a name: the identity of the directory that holds its entry, and its last
// name there.
FileIdentity PlaceOf(const char* name, bool follow) {
  FileIdentity id;
  std::wstring path;
  if ((id.error = WidePath(name, &path)) != 0) return id;
  if (follow) path = FollowedPath(path);
  if (!IdentifyEntry(DirectoryOf(path), &id.volume, &id.file)) {
    id.error = kDosPathNotFound;
    return id;
  }
  id.name = Cp437FromWide(LastNameOf(path));
  return id;
}

const DosForesight kNativeForesight = {
    .identify = NativeIdentify,
    .create = ForeseeNativeCreate,
    .remove = ForeseeNativeRemove,
    .rename = ForeseeNativeRename,
    .lock_holder = LockHolder,
    .room = RoomOf,
    .hold = HoldHandle,
    .facts = FactsOf,
    .file_size_limit = FileSizeLimit,
    .place = PlaceOf,
};

}  // namespace

const DosForesight& NativeForesight() { return kNativeForesight; }

const DosCalls& NativeDosCalls() { return kNativeCalls; }

uint8_t NativeRegionLockKind() { return kWindowsRegionLock; }

}  // namespace quorveln
