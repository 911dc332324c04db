#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/dos_services.h"

// DOS takes its own paths as they are written.
uint16_t TranslateDosPath(const char* dos_path, std::string* native) {
  *native = dos_path;
  return 0;
}

// DOS has no call that names the current directory with its drive in one go; the check then
// speaks of "the current directory".
std::string CurrentDirectory() { return std::string(); }

// DOS looks the path up itself: a read-only open tells whether it is there, and the end of the
// file its size. The open changes nothing; a file another node holds is there all the same.
DosPathReport DescribeDosPath(const char* dos_path) {
  DosPathReport report;
  report.native = dos_path;
  if (report.native.empty()) {
    report.error = kDosFileNotFound;
    return report;
  }
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().open(dos_path, kAccessRead, &handle);
  report.writable = true;  // the read-only attribute is not looked at
  if (error == 0) {
    report.finding = DosPathFinding::kFound;
    uint32_t end = 0;
    if (Dos().seek(handle, SeekOrigin::kEnd, 0, &end) == 0) report.size = end;
    Dos().close(handle);
  } else if (error == kDosPathNotFound) {
    report.finding = DosPathFinding::kNoDirectory;
    report.writable = false;
  } else if (error == kDosAccessDenied) {
    // What DOS says of a directory opened as a file.
    report.finding = DosPathFinding::kFound;
    report.is_directory = true;
  } else if (error == kDosSharingViolation) {
    report.finding = DosPathFinding::kFound;
  } else {
    report.finding = DosPathFinding::kNotFound;
  }
  return report;
}
