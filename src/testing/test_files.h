#pragma once
// Helpers for tests that work on real files: a fresh temporary directory that becomes the
// current directory for the test's span, and whole-file reads and writes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorveln {

/// Makes a fresh directory under the system's temporary directory and changes into it; the
/// destructor changes back and removes the directory with everything in it.
struct ScopedTempDir {
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  std::string path;
  std::string previous;
  bool owned = true;  // false where a death-test child works in its parent's directory
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);
/// Joins lines with CR LF after each, as every text file of the program ends its lines.
std::string CrLfLines(std::initializer_list<std::string_view> lines);

/// Every entry under `dir` by its relative name: a file's bytes, "(link)" or "(other)".
std::map<std::string, std::string> FilesUnder(const std::string& dir);

/// The lines of `text`, split at LF.
std::vector<std::string> SplitLines(const std::string& text);

/// A file system of its own for the life of a scope, small enough to fill up: a tmpfs of `bytes`
/// with `inodes` inodes (0: the system's choice), or, with a `block_size`, an ext2 image of
/// `bytes` in blocks of that size with `reserved_percent` of them kept for root, mounted on a
/// fresh directory `path`, or on `at` where it is given. Only root can mount one, and only on
/// Linux; where it cannot be made, `path` is empty and `why` says why, for the test to skip.
struct ScopedSmallDisk {
  explicit ScopedSmallDisk(uint64_t bytes, uint64_t inodes = 0, uint32_t block_size = 0,
                           uint32_t reserved_percent = 0, const std::string& at = "");
  ~ScopedSmallDisk();
  ScopedSmallDisk(const ScopedSmallDisk&) = delete;
  ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;

  std::string path;
  std::string why;
  std::string image;  // the ext2 image, if any
  bool made_directory = true;
};

/// The attributes that refuse root too (chattr +a, +i), on Linux.
enum class FixedAttribute : uint8_t { kAppendOnly, kImmutable };

/// Sets or clears `attribute` on `path`; false where the file system keeps none.
bool SetFixedAttribute(const std::string& path, FixedAttribute attribute, bool on = true);

/// Clears both attributes from everything under `dir` and from `dir`, so that it can be removed.
void ClearFixedAttributes(const std::string& dir);

/// Writes a file `name` in `dir` of whole blocks that leaves `left` bytes free on its disk, or less
/// than a block more; returns false if the disk cannot tell its room.
bool FillDisk(const std::string& dir, const std::string& name, uint64_t left);

/// Makes empty files in `dir` until its disk has no inode left for another.
void FillInodes(const std::string& dir);

}  // namespace quorveln
