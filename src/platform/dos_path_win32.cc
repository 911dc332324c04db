// On Windows a DOS path is already a native path: the file system itself handles drive letters,
// both separators and names that match regardless of letter case, and Windows itself tells a
// missing file (2) from a missing directory (3). Only DOS's rule for trailing spaces in a name
// is left to us, because Windows drops them only from the last name.

#include <windows.h>

#include <string_view>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/wide_text_win32.h"

namespace quorveln {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Fills in what is at `report.native`; Windows looks up the names itself.
void DescribeEntry(DosPathReport& report) {
  std::wstring wide = WideFromCp437(report.native);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    report.finding = DosPathFinding::kFound;
    report.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    report.size = report.is_directory
                      ? 0
                      : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    report.writable = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    return;
  }
  size_t separator = report.native.find_last_of("\\/:");
  std::string dir =
      separator == std::string::npos ? std::string(".") : report.native.substr(0, separator + 1);
  DWORD attributes = GetFileAttributesW(WideFromCp437(dir).c_str());
  bool dir_exists =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  report.finding = dir_exists ? DosPathFinding::kNotFound : DosPathFinding::kNoDirectory;
  // Windows has no read-only mark for a directory that refuses new files, so an existing
  // directory is assumed to accept them.
  report.writable = dir_exists;
}

}  // namespace

bool SystemFoldsCase() { return true; }

std::string CurrentDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return std::string();
  return Cp437FromWide(std::wstring_view(buffer, length));
}

DosPathReport DescribeNativePath(const char* dos_path) {
  DosPathReport report;
  std::string_view path(dos_path);
  if (path.empty()) {
    report.error = kDosFileNotFound;
    return report;
  }
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) continue;
    std::string_view part = path.substr(start, i - start);
    size_t kept = part.find_last_not_of(' ');
    bool last = i == path.size();
    // A name made only of spaces is not a name.
    if (!part.empty() && kept == std::string_view::npos) {
      report.error = last ? kDosFileNotFound : kDosPathNotFound;
      report.native.clear();
      return report;
    }
    report.native.append(part.substr(0, kept == std::string_view::npos ? 0 : kept + 1));
    if (!last) report.native.push_back(path[i]);
    start = i + 1;
  }
  DescribeEntry(report);
  return report;
}

uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  DosPathReport report = DescribeNativePath(dos_path);
  if (report.error == 0) *native = report.native;
  return report.error;
}

}  // namespace quorveln
