#pragma once
// Helpers for tests that work on real files: a fresh temporary directory that becomes the
// current directory for the test's span, and whole-file reads and writes.

#include <string>
#include <string_view>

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

/// A DOS name the program can create and on which every write finds the disk full; empty where
/// the system has no such device.
std::string FullDiskName();

}  // namespace quorveln
