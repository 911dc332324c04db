/*
 * Gives tests a disk small enough to run full and files that refuse changes, by way of Linux
 * mounts and inode flags. A ScopedSmallDisk mounts a tmpfs or an ext2 image, and FillDisk and
 * FillInodes can then use up its room or its inodes. SetFixedAttribute changes one flag on one
 * path; ClearFixedAttributes uses it to clear both flags across a tree.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "testing/test_files.h"

namespace quorveln {

namespace {

namespace fs = std::filesystem;

std::string FreshDirectory(const char* kind) {
  std::string pattern = (fs::temp_directory_path() / (std::string(kind) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

}  // namespace

ScopedSmallDisk::ScopedSmallDisk(uint64_t bytes, uint64_t inodes, uint32_t block_size,
                                 uint32_t reserved_percent, const std::string& at) {
  made_directory = at.empty();
  std::string dir = made_directory ? FreshDirectory("quorveln-disk") : at;
  if (dir.empty()) {
    why = "no directory to mount a small disk on";
    return;
  }
  int mounted = -1;
  if (block_size == 0) {
    std::string options = "size=" + std::to_string(bytes);
    if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
    mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str());
    if (mounted != 0) why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  } else {
    // A disk mounted on `at` keeps its image in a separate fresh directory, which the destructor
    // removes as the image's parent.
    image = made_directory ? dir + ".img" : FreshDirectory("quorveln-image") + "/disk.img";
    std::error_code error;
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, bytes, error);
    // -F lets mkfs.ext2 work on a plain file; && keeps mount from running when it fails.
    std::string make = "mkfs.ext2 -q -F -m " + std::to_string(reserved_percent) + " -b " +
                       std::to_string(block_size) + " " + image +
                       " >/dev/null 2>&1 && mount -o loop " + image + " " + dir +
                       " >/dev/null 2>&1";
    mounted = error ? -1 : std::system(make.c_str());
    if (mounted != 0) why = "cannot make and mount an ext2 image (mkfs.ext2, a loop device)";
  }
  if (mounted != 0) {
    if (made_directory) fs::remove(dir);
    if (!image.empty()) fs::remove(image);
    return;
  }
  // Set only once mounted, so the destructor never unmounts an `at` it did not mount on.
  path = dir;
}

ScopedSmallDisk::~ScopedSmallDisk() {
  if (!path.empty()) {
    // MNT_DETACH detaches the mount even while files on it are open.
    umount2(path.c_str(), MNT_DETACH);
    std::error_code ignored;
    if (made_directory) fs::remove(path, ignored);
  }
  if (!image.empty()) {
    std::error_code ignored;
    fs::remove(image, ignored);
    if (!made_directory) fs::remove(fs::path(image).parent_path(), ignored);
  }
}

bool FillDisk(const std::string& dir, const std::string& name, uint64_t left) {
  struct statvfs st;
  if (statvfs(dir.c_str(), &st) != 0) return false;
  uint64_t free = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
  std::ofstream out(dir + "/" + name, std::ios::binary);
  std::string block(st.f_frsize, '\0');
  // With 10240 bytes free, blocks of 1024 and `left` 1500, eight blocks are written and 2048 bytes
  // remain; a ninth would leave only 1024.
  for (uint64_t written = 0; written + left + block.size() <= free; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return true;
}

void FillInodes(const std::string& dir) {
  for (int i = 0;; ++i) {
    // O_EXCL makes a taken name fail too, and any failure ends the loop, so `dir` must not hold
    // INODE files beforehand.
    int fd = open((dir + "/INODE" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return;
    close(fd);
  }
}

bool SetFixedAttribute(const std::string& path, FixedAttribute attribute, bool on) {
  int flag = attribute == FixedAttribute::kAppendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL;
  // O_NONBLOCK keeps a FIFO from blocking the open; O_NOFOLLOW refuses a symbolic link.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  int flags = 0;
  bool set = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags just read are written back with one bit changed, so the others survive.
  flags = on ? flags | flag : flags & ~flag;
  set = set && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return set;
}

void ClearFixedAttributes(const std::string& dir) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
    if (entry.is_symlink()) continue;
    (void)SetFixedAttribute(entry.path(), FixedAttribute::kAppendOnly, false);
    (void)SetFixedAttribute(entry.path(), FixedAttribute::kImmutable, false);
  }
  (void)SetFixedAttribute(dir, FixedAttribute::kAppendOnly, false);
  (void)SetFixedAttribute(dir, FixedAttribute::kImmutable, false);
}

}  // namespace quorveln
