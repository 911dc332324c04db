// The DOS handle services on top of POSIX. This file and the other *_posix.cc files are the only
// ones that read errno; every failure is returned from here as a DOS error code.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_path.h"
#include "platform/dos_services.h"

namespace quorveln {

namespace {

// What kind of call failed decides part of the DOS code: a handle's read or write fails as a
// read or write fault whatever the cause, a seek past what the system allows is a seek error,
// and a lock that cannot be taken is a lock violation, as DOS reports each.
enum class CallKind : uint8_t { kGeneral, kSeek, kRead, kWrite, kLock };

uint16_t DosErrorFromErrno(int error, CallKind kind = CallKind::kGeneral) {
  if (kind == CallKind::kLock) return kDosLockViolation;
  if (kind != CallKind::kGeneral && error == EBADF) return kDosInvalidHandle;
  if (kind == CallKind::kRead) return kDosReadFault;
  if (kind == CallKind::kWrite) return kDosWriteFault;
  if (kind == CallKind::kSeek && error == EINVAL) return kDosSeekError;
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDosWriteFault;
    default:
      return kDosAccessDenied;
  }
}

// A missing file in an existing directory is "file not found", and a missing directory in the
// path is "path not found", the same distinction DOS makes.
uint16_t OpenError(const std::string& path, int error) {
  if (error != ENOENT) return DosErrorFromErrno(error);
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return kDosFileNotFound;
  std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
  return kDosFileNotFound;
}

bool ToHandle(int fd, DosHandle* handle) {
  if (fd < 0 || fd >= kNoHandle) {
    if (fd >= 0) close(fd);
    *handle = kNoHandle;
    return false;
  }
  *handle = static_cast<DosHandle>(fd);
  return true;
}

// A file that nobody may write to is what DOS calls read-only, and DOS refuses to write to,
// create over or delete such a file, even for the system's administrator. On Linux root may do
// all three, so the file's mode is checked instead of asking the kernel.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// Takes the descriptor of an open that did not wait (O_NONBLOCK) and keeps it only if it is a
// plain file, which then blocks as usual. A FIFO, a device or a directory is closed again: the
// run must never wait on a FIFO nobody writes to, nor write into a device.
uint16_t KeepPlainFile(int fd, bool one_name, DosHandle* handle) {
  struct stat st;
  bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!one_name || st.st_nlink == 1);
  // O_NONBLOCK is the only status flag the opens set, so clearing all of them clears it.
  if (!plain || fcntl(fd, F_SETFL, 0) != 0) {
    close(fd);
    return kDosAccessDenied;
  }
  return ToHandle(fd, handle) ? 0 : kDosTooManyOpenFiles;
}

// The open flags of DOS's access bits, or -1 for bits DOS refuses.
int AccessFlags(uint8_t mode) {
  switch (mode & kAccessMask) {
    case kAccessRead:
      return O_RDONLY;
    case kAccessWrite:
      return O_WRONLY;
    case kAccessReadWrite:
      return O_RDWR;
    default:
      return -1;
  }
}

DosStatus NativeOpen(const char* name, uint8_t mode, DosHandle* handle) {
  *handle = kNoHandle;
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  int access = AccessFlags(mode);
  if (access < 0) return {kDosInvalidAccess};
  if ((mode & kAccessMask) != kAccessRead && IsReadOnlyFile(path)) return {kDosAccessDenied};
  int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {OpenError(path, errno)};
  return {KeepPlainFile(fd, false, handle)};
}

DosStatus NativeCreate(const char* name, uint8_t /*attribute*/, DosHandle* handle) {
  *handle = kNoHandle;
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  if (IsReadOnlyFile(path)) return {kDosAccessDenied};
  // O_TRUNC does nothing to a FIFO or a device, so refusing one after the open loses nothing.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return {OpenError(path, errno)};
  return {KeepPlainFile(fd, false, handle)};
}

DosStatus NativeSeek(DosHandle handle, SeekOrigin origin, FileOffset offset,
                     FilePosition* position) {
  int whence = origin == SeekOrigin::kStart     ? SEEK_SET
               : origin == SeekOrigin::kCurrent ? SEEK_CUR
                                                : SEEK_END;
  off_t result = lseek(handle, offset, whence);
  if (result < 0) return {DosErrorFromErrno(errno, CallKind::kSeek)};
  *position = static_cast<FilePosition>(result);
  return {};
}

DosStatus NativeRead(DosHandle handle, void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  for (;;) {
    ssize_t n = read(handle, buffer, count);
    if (n >= 0) {
      *done = static_cast<uint16_t>(n);
      return {};
    }
    if (errno != EINTR) return {DosErrorFromErrno(errno, CallKind::kRead)};
  }
}

DosStatus NativeWrite(DosHandle handle, const void* buffer, uint16_t count, uint16_t* done) {
  *done = 0;
  if (count == 0) {
    // On a write of zero bytes, DOS truncates the file at the current position.
    off_t here = lseek(handle, 0, SEEK_CUR);
    if (here < 0) return {DosErrorFromErrno(errno)};
    struct stat st;
    if (fstat(handle, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(handle, here) != 0) {
      return {DosErrorFromErrno(errno)};
    }
    return {};
  }
  const char* bytes = static_cast<const char*>(buffer);
  size_t written = 0;
  while (written < count) {
    ssize_t n = write(handle, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = static_cast<uint16_t>(written);
      // DOS reports a full disk as a short write, not as an error.
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return {};
      return {DosErrorFromErrno(errno, CallKind::kWrite)};
    }
    if (n == 0) break;
    written += static_cast<size_t>(n);
  }
  *done = static_cast<uint16_t>(written);
  return {};
}

DosStatus NativeClose(DosHandle handle) {
  if (close(handle) != 0 && errno != EINTR) return {DosErrorFromErrno(errno, CallKind::kWrite)};
  return {};
}

// A file system that keeps no flock (ENOLCK, EOPNOTSUPP) leaves the directory lock alone.
DosStatus NativeLock(DosHandle handle) {
  while (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    if (errno == ENOLCK || errno == EOPNOTSUPP) return {kDosInvalidFunction};
    if (errno != EINTR) return {DosErrorFromErrno(errno, CallKind::kLock)};
  }
  return {};
}

// Flushes the directory that holds `path` to the disk, so that a rename or a new name in it
// survives a power cut. A file system that cannot sync a directory makes no such promise, so
// EINVAL is not a failure.
uint16_t SyncDirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".")
                    : slash == 0               ? std::string("/")
                                               : path.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  int synced = fsync(fd);
  int error = errno;
  close(fd);
  if (synced != 0 && error != EINVAL) return DosErrorFromErrno(error, CallKind::kWrite);
  return 0;
}

// DOS's rename never replaces an existing file, and the tally's replace relies on that, so this
// rename keeps the rule too. It uses RENAME_NOREPLACE where the file system supports it, and
// otherwise (EINVAL) checks for the target first, which is enough because the callers hold the
// tally lock.
DosStatus NativeRename(const char* from, const char* to) {
  std::string from_path;
  std::string to_path;
  if (uint16_t error = TranslateDosPath(from, &from_path)) return {error};
  if (uint16_t error = TranslateDosPath(to, &to_path)) return {error};
  int renamed = renameat2(AT_FDCWD, from_path.c_str(), AT_FDCWD, to_path.c_str(), RENAME_NOREPLACE);
  if (renamed != 0 && errno == EINVAL) {
    struct stat st;
    if (lstat(to_path.c_str(), &st) == 0) return {kDosAccessDenied};
    renamed = rename(from_path.c_str(), to_path.c_str());
  }
  if (renamed != 0) {
    int error = errno;
    // A missing `from` is "file not found", as DOS reports it.
    struct stat st;
    if (error == ENOENT && lstat(from_path.c_str(), &st) != 0) return {OpenError(from_path, error)};
    return {OpenError(to_path, error)};
  }
  return {SyncDirectoryOf(to_path)};
}

DosStatus NativeRemove(const char* name) {
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  if (IsReadOnlyFile(path)) return {kDosAccessDenied};
  if (unlink(path.c_str()) != 0) return {OpenError(path, errno)};
  return {};
}

DosStatus NativeCommit(DosHandle handle) {
  if (fsync(handle) == 0) return {};
  // A device or a pipe has nothing to flush.
  if (errno == EINVAL || errno == EROFS) return {};
  return {DosErrorFromErrno(errno, CallKind::kWrite)};
}

DosStatus NativeDescribe(const char* name, DosPathReport* report) {
  *report = DescribeNativePath(name);
  return {report->error};
}

// O_NOFOLLOW refuses a symbolic link, O_EXCL with O_CREAT refuses any name that exists (a
// dangling link included), and a second hard link fails the one-name test: the file can be
// nobody else's under another name.
DosStatus NativeOpenOwn(const char* name, uint8_t mode, bool create, DosHandle* handle) {
  *handle = kNoHandle;
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  int access = create ? O_RDWR : AccessFlags(mode);
  if (access < 0) return {kDosInvalidAccess};
  int flags =
      access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
  if (!create && (mode & kAccessMask) != kAccessRead && IsReadOnlyFile(path)) {
    return {kDosAccessDenied};
  }
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) return {errno == ELOOP ? kDosAccessDenied : OpenError(path, errno)};
  return {KeepPlainFile(fd, true, handle)};
}

DosStatus NativeDiskRoom(DiskRoom* room) {
  *room = DiskRoom{};
  struct statvfs st;
  if (statvfs(".", &st) != 0) return {DosErrorFromErrno(errno)};
  constexpr uint64_t kMost = 0xFFFFFFFF;
  room->cluster_size = static_cast<uint32_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
  room->free_clusters = static_cast<uint32_t>(std::min<uint64_t>(st.f_bavail, kMost));
  // A file system that keeps no count of inodes reports none at all.
  if (st.f_files != 0) {
    room->free_entries = static_cast<uint32_t>(std::min<uint64_t>(st.f_favail, kMost - 1));
  }
  return {};
}

// mkdir fails with EEXIST on any name that exists, which DOS reports as access denied.
DosStatus NativeMakeDirectory(const char* name) {
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  if (mkdir(path.c_str(), 0777) != 0) return {OpenError(path, errno)};
  return {};
}

DosStatus NativeRemoveDirectory(const char* name) {
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return {error};
  if (rmdir(path.c_str()) != 0) return {OpenError(path, errno)};
  return {};
}

// A millisecond's sleep: a waiting run leaves the processor to the run it waits for.
void NativeIdle() {
  struct timespec pause = {0, 1000000};
  nanosleep(&pause, nullptr);
}

const DosCalls kNativeCalls = {
    NativeOpen,     NativeCreate,  NativeSeek,     NativeRead,          NativeWrite,
    NativeClose,    NativeLock,    NativeRename,   NativeRemove,        NativeCommit,
    NativeDescribe, NativeOpenOwn, NativeDiskRoom, NativeMakeDirectory, NativeRemoveDirectory,
    NativeIdle,
};

// What the calls above would meet, asked without changing anything. Each asks the question its
// call's own system call asks: the same open without O_CREAT or O_TRUNC, the entry's identity,
// the directory's rules for taking and giving up a name, the process's limits.

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

std::string LastNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As many links as Linux follows in one open before it gives ELOOP.
constexpr int kMostLinks = 40;

// Follows the links at the end of `path` as an open does, to the entry it reaches or the missing
// name a create through it makes. False for a loop.
bool FollowLinks(std::string* path) {
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat st;
    if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::vector<char> target(4096);
    ssize_t n = readlink(path->c_str(), target.data(), target.size());
    if (n <= 0) return true;
    std::string to(target.data(), static_cast<size_t>(n));
    *path = to[0] == '/' ? to : DirectoryOf(*path) + "/" + to;
  }
  return false;
}

// Where the name `target` is: its directory's identity and its last name. Where that directory
// is not there, the error is the one an open of `asked` meets.
FileIdentity PlaceOfTarget(const std::string& target, const std::string& asked) {
  FileIdentity id;
  struct stat st;
  if (stat(DirectoryOf(target).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    id.error = OpenError(asked, ENOENT);
    return id;
  }
  id.volume = st.st_dev;
  id.file = st.st_ino;
  id.name = LastNameOf(target);
  return id;
}

FileIdentity NativeIdentify(const char* name) {
  FileIdentity id;
  std::string path;
  if ((id.error = TranslateDosPath(name, &path)) != 0) return id;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.volume = st.st_dev;
    id.file = st.st_ino;
    return id;
  }
  if (errno != ENOENT) {
    id.error = OpenError(path, errno);
    return id;
  }
  std::string target = path;
  if (!FollowLinks(&target)) {
    id.error = kDosPathNotFound;
    return id;
  }
  return PlaceOfTarget(target, path);
}

// The append-only and immutable attributes, which refuse a write that is not an append, a
// remove and a rename even to root.
bool HasFixedAttribute(const std::string& path, int extra_flags) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags);
  if (fd < 0) return false;
  int flags = 0;
  bool fixed =
      ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(fd);
  return fixed;
}

// Whether a volume of its own is mounted at `path`, a name in `dir`: another mount than its
// directory's, a file bound over another on the same disk included.
bool IsMountPoint(const std::string& path, const std::string& dir) {
  struct statx entry;
  struct statx holder;
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &entry) != 0 ||
      statx(AT_FDCWD, dir.c_str(), 0, STATX_MNT_ID, &holder) != 0 ||
      (entry.stx_mask & holder.stx_mask & STATX_MNT_ID) == 0) {
    struct stat st;
    struct stat dir_st;
    return stat(path.c_str(), &st) == 0 && stat(dir.c_str(), &dir_st) == 0 &&
           st.st_dev != dir_st.st_dev;
  }
  return entry.stx_mnt_id != holder.stx_mnt_id;
}

// What the system answers when this process takes the name `path` (its entry `st`) out of its
// directory: the directory's write and search permission, the sticky bit's owner rule, the
// attributes of both, and a mount point, which no rename or remove moves.
uint16_t GiveUpNameError(const std::string& path, const struct stat& st) {
  std::string dir = DirectoryOf(path);
  struct stat dir_st;
  if (stat(dir.c_str(), &dir_st) != 0) return OpenError(path, errno);
  if (access(dir.c_str(), W_OK | X_OK) != 0) return DosErrorFromErrno(errno);
  uid_t me = geteuid();
  if ((dir_st.st_mode & S_ISVTX) != 0 && me != 0 && st.st_uid != me && dir_st.st_uid != me) {
    return kDosAccessDenied;
  }
  if (HasFixedAttribute(dir, O_DIRECTORY) ||
      (!S_ISLNK(st.st_mode) && HasFixedAttribute(path, O_NOFOLLOW))) {
    return kDosAccessDenied;
  }
  if (IsMountPoint(path, dir)) return kDosAccessDenied;
  return 0;
}

// Whether the directory of `target` takes a new name from this process; a missing directory
// gives what the call on `path`, which leads there, gives.
uint16_t TakeNameError(const std::string& target, const std::string& path) {
  std::string dir = DirectoryOf(target);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return OpenError(path, ENOENT);
  if (access(dir.c_str(), W_OK | X_OK) != 0) return DosErrorFromErrno(errno);
  return 0;
}

uint16_t ForeseeNativeCreate(const char* name) {
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return error;
  if (IsReadOnlyFile(path)) return kDosAccessDenied;
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st;
    bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return plain ? 0 : kDosAccessDenied;
  }
  if (errno != ENOENT) return OpenError(path, errno);
  // Nothing there: the create makes the name its links lead to, in the directory that holds it.
  std::string target = path;
  if (!FollowLinks(&target)) return kDosPathNotFound;
  return TakeNameError(target, path);
}

uint16_t ForeseeNativeRemove(const char* name) {
  std::string path;
  if (uint16_t error = TranslateDosPath(name, &path)) return error;
  if (IsReadOnlyFile(path)) return kDosAccessDenied;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return OpenError(path, errno);
  if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
  return GiveUpNameError(path, st);
}

uint16_t ForeseeNativeRename(const char* from, const char* to, bool from_made) {
  std::string from_path;
  std::string to_path;
  if (uint16_t error = TranslateDosPath(from, &from_path)) return error;
  if (uint16_t error = TranslateDosPath(to, &to_path)) return error;
  struct stat st;
  if (!from_made && lstat(from_path.c_str(), &st) != 0) return OpenError(from_path, errno);
  if (uint16_t error = TakeNameError(to_path, to_path)) return error;
  if (from_made) {
    // A file this process made is its own and has no attributes; its directory may.
    if (uint16_t error = TakeNameError(from_path, from_path)) return error;
    if (HasFixedAttribute(DirectoryOf(from_path), O_DIRECTORY) ||
        stat(DirectoryOf(from_path).c_str(), &st) != 0) {
      return kDosAccessDenied;
    }
  } else {
    if (lstat(from_path.c_str(), &st) != 0) return OpenError(from_path, errno);
    if (uint16_t error = GiveUpNameError(from_path, st)) return error;
  }
  // A rename never moves a file to another disk.
  struct stat to_dir;
  if (stat(DirectoryOf(to_path).c_str(), &to_dir) != 0 || to_dir.st_dev != st.st_dev) {
    return kDosAccessDenied;
  }
  return 0;
}

// The process that holds a flock on the file `st`, as /proc/locks lists it ("1: FLOCK ADVISORY
// WRITE 1234 08:01:56789 0 EOF": the pid, then the device in hex and the inode).
uint32_t FlockHolder(const struct stat& st) {
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return kHolderUntold;
  uint32_t holder = kHolderUntold;
  char type[16];
  unsigned long pid = 0;
  unsigned int major_number = 0;
  unsigned int minor_number = 0;
  unsigned long long inode = 0;
  char line[256];
  while (std::fgets(line, sizeof line, locks) != nullptr) {
    if (std::sscanf(line, "%*s %15s %*s %*s %lu %x:%x:%llu", type, &pid, &major_number,
                    &minor_number, &inode) == 5 &&
        std::string_view(type) == "FLOCK" && major_number == major(st.st_dev) &&
        minor_number == minor(st.st_dev) && inode == st.st_ino) {
      holder = static_cast<uint32_t>(pid);
      break;
    }
  }
  std::fclose(locks);
  return holder;
}

// flock, as NativeLock takes it, tried without waiting.
uint32_t LockHolder(const char* name) {
  std::string path;
  if (TranslateDosPath(name, &path) != 0) return 0;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  struct stat st;
  uint32_t holder = !held ? 0 : fstat(fd, &st) == 0 ? FlockHolder(st) : kHolderUntold;
  close(fd);
  return holder;
}

VolumeRoom RoomOf(const char* name) {
  VolumeRoom volume;
  std::string path;
  if (TranslateDosPath(name, &path) != 0) path = ".";
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (!FollowLinks(&path)) path = ".";
    path = DirectoryOf(path);
    if (stat(path.c_str(), &st) != 0) return volume;
  }
  struct statvfs fs;
  if (statvfs(path.c_str(), &fs) != 0) return volume;
  constexpr uint64_t kMost = 0xFFFFFFFF;
  // Root may take the blocks and inodes the file system keeps back from other users.
  bool root = geteuid() == 0;
  volume.volume = st.st_dev;
  volume.room.cluster_size = static_cast<uint32_t>(fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
  volume.room.free_clusters =
      static_cast<uint32_t>(std::min<uint64_t>(root ? fs.f_bfree : fs.f_bavail, kMost));
  if (fs.f_files != 0) {
    volume.room.free_entries =
        static_cast<uint32_t>(std::min<uint64_t>(root ? fs.f_ffree : fs.f_favail, kMost - 1));
  }
  return volume;
}

DosStatus HoldHandle(DosHandle* handle) {
  *handle = kNoHandle;
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {DosErrorFromErrno(errno)};
  return {ToHandle(fd, handle) ? uint16_t{0} : kDosTooManyOpenFiles};
}

EntryFacts FactsOf(const char* name) {
  EntryFacts facts;
  std::string path;
  struct stat st;
  if (TranslateDosPath(name, &path) != 0 || lstat(path.c_str(), &st) != 0) return facts;
  if (S_ISLNK(st.st_mode)) {
    std::vector<char> target(4096);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n > 0) facts.link_target.assign(target.data(), static_cast<size_t>(n));
    if (stat(path.c_str(), &st) != 0) {
      facts.kind = errno == ELOOP ? EntryKind::kLinkLoop : EntryKind::kDanglingLink;
      return facts;
    }
  }
  facts.kind = S_ISREG(st.st_mode)    ? EntryKind::kFile
               : S_ISDIR(st.st_mode)  ? EntryKind::kDirectory
               : S_ISFIFO(st.st_mode) ? EntryKind::kFifo
               : S_ISSOCK(st.st_mode) ? EntryKind::kSocket
                                      : EntryKind::kDevice;
  facts.fixed = facts.kind == EntryKind::kFile && HasFixedAttribute(path, 0);
  facts.mount_point = IsMountPoint(path, DirectoryOf(path));
  return facts;
}

uint64_t FileSizeLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

FileIdentity PlaceOf(const char* name, bool follow) {
  FileIdentity id;
  std::string path;
  if ((id.error = TranslateDosPath(name, &path)) != 0) return id;
  if (follow && !FollowLinks(&path)) {
    id.error = kDosPathNotFound;
    return id;
  }
  return PlaceOfTarget(path, path);
}

// st_blocks counts units of 512 bytes, whatever the file system's block.
uint64_t TakenBy(const char* name) {
  constexpr uint64_t kStatBlock = 512;
  std::string path;
  struct stat st;
  if (TranslateDosPath(name, &path) != 0 || stat(path.c_str(), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_blocks) * kStatBlock;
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
    .taken = TakenBy,
};

}  // namespace

const DosForesight& NativeForesight() { return kNativeForesight; }

const DosCalls& NativeDosCalls() {
  // A write past a file-size limit (ulimit -f) then fails with EFBIG, which the run meets like
  // a full disk, instead of a signal that kills the run after its bulletins.
  static const bool kIgnoresFileSizeSignal = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)kIgnoresFileSizeSignal;
  return kNativeCalls;
}

uint8_t NativeRegionLockKind() { return kFlockRegionLock; }

}  // namespace quorveln
