// DOS accepts its own paths as written, so the check describes a path by asking DOS about it:
// its attributes (function 43h) and, for a file, its size from a directory search (function
// 4Eh). The search opens nothing, so no other node's sharing mode can refuse it.

#include <string_view>

#include "common/little_endian.h"
#include "dos_runtime/dos_interrupt.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace quorveln {

namespace {

// A search finds read-only, hidden and system files as well as plain ones.
constexpr uint16_t kSearchFileAttributes = 0x07;
constexpr size_t kFoundSizeOffset = 0x1A;
constexpr size_t kCurrentDirectorySize = 64;

// Returns the size of the file that `path` names, or 0 if a search does not find it. It is
// called only for a name that function 43h found, so a wildcard in it is not taken as a
// pattern.
uint64_t FileSize(const char* path) {
  uint8_t record[kSearchRecordSize] = {};
  if (FindFirstEntry(path, kSearchFileAttributes, record) != 0) return 0;
  return static_cast<uint32_t>(DecodeInt32Le(record + kFoundSizeOffset));
}

// Whether the directory that a missing file would be created in exists. DOS returns 3 for a
// missing directory in the path, but DOSBox returns 2 as for a missing file, so the directory
// part is looked up separately. A root or a bare drive is assumed to exist.
bool DirectoryExists(std::string_view path) {
  size_t end = path.find_last_of("\\/:");
  if (end == std::string_view::npos || path[end] == ':') return true;
  if (end == 0 || path[end - 1] == ':') return true;
  std::string directory(path.substr(0, end));
  uint16_t attributes = 0;
  return GetAttributes(directory.c_str(), &attributes) == 0 &&
         (attributes & kAttributeDirectory) != 0;
}

}  // namespace

bool SystemFoldsCase() { return true; }

std::string CurrentDirectory() {
  DosRegisters regs;
  regs.ax = 0x1900;
  (void)CallDos(regs);
  std::string directory = {static_cast<char>('A' + (regs.ax & 0xFF)), ':', '\\'};
  char rest[kCurrentDirectorySize] = {};
  regs = DosRegisters{};
  regs.ax = 0x4700;
  regs.si = NearOffset(rest);
  if (!CallDos(regs)) return std::string();
  return directory + rest;
}

DosPathReport DescribeNativePath(const char* dos_path) {
  DosPathReport report;
  // Made and moved in, not assigned: the run then links no string replace.
  report.native = std::string(dos_path);
  // An empty name is not a file; creating it fails with "file not found".
  if (*dos_path == '\0') {
    report.error = kDosFileNotFound;
    return report;
  }
  uint16_t attributes = 0;
  if (uint16_t error = GetAttributes(dos_path, &attributes)) {
    // A create makes a missing file; DOS cannot say beforehand whether the disk accepts it.
    bool file_missing = error == kDosFileNotFound && DirectoryExists(dos_path);
    report.finding = file_missing ? DosPathFinding::kNotFound : DosPathFinding::kNoDirectory;
    report.writable = true;
    return report;
  }
  report.finding = DosPathFinding::kFound;
  report.is_directory = (attributes & kAttributeDirectory) != 0;
  report.writable = (attributes & kAttributeReadOnly) == 0;
  if (!report.is_directory) report.size = FileSize(dos_path);
  return report;
}

// DOS accepts its own paths as written.
uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  *native = std::string(dos_path);
  return 0;
}

}  // namespace quorveln
