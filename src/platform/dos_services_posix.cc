// The DOS handle services on top of POSIX. This file and the other *_posix.cc files are the only
// ones that read errno; every failure is returned from here as a DOS error code.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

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

DosStatus NativeLock(DosHandle handle) {
  while (flock(handle, LOCK_EX) != 0) {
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

}  // namespace

const DosCalls& NativeDosCalls() {
  // A write past a file-size limit (ulimit -f) then fails with EFBIG, which the run meets like
  // a full disk, instead of a signal that kills the run after its bulletins.
  static const bool kIgnoresFileSizeSignal = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  (void)kIgnoresFileSizeSignal;
  return kNativeCalls;
}

}  // namespace quorveln
