#pragma once
// The DOS error codes, in one table for the whole program: the codes the DOS services return
// (the POSIX and Windows tables translate their systems' errors into these), and the run-time
// statuses of our own file layer, 100 and up, for failures DOS would have hidden and for misuse.
// Every operation that can fail returns one as a DosStatus; 0 is success.

#include <cstdint>
#include <string_view>

namespace quorveln {

// Also what function 5Ch (lock) returns when SHARE is not loaded. Its run-time error says
// "I/O error", like every code that has no meaning in the table below.
inline constexpr uint16_t kDosInvalidFunction = 1;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosInvalidAccess = 12;
inline constexpr uint16_t kDosSeekError = 25;
inline constexpr uint16_t kDosWriteFault = 29;
inline constexpr uint16_t kDosReadFault = 30;
inline constexpr uint16_t kDosSharingViolation = 32;
inline constexpr uint16_t kDosLockViolation = 33;
// A read failed or found less than a whole record.
inline constexpr uint16_t kDosDiskRead = 100;
// A write failed or moved fewer bytes than asked, which is how DOS shows a full disk.
inline constexpr uint16_t kDosDiskWrite = 101;
// A text file used in a way its state does not allow.
inline constexpr uint16_t kDosNotAssigned = 102;
inline constexpr uint16_t kDosNotOpen = 103;
inline constexpr uint16_t kDosNotOpenForInput = 104;
inline constexpr uint16_t kDosNotOpenForOutput = 105;

struct DosErrorMeaning {
  uint16_t code;
  std::string_view meaning;
};

inline constexpr DosErrorMeaning kDosErrorMeanings[] = {
    {kDosFileNotFound, "file not found"},
    {kDosPathNotFound, "path not found"},
    {kDosTooManyOpenFiles, "too many open files"},
    {kDosAccessDenied, "file access denied"},
    {kDosInvalidHandle, "invalid file handle"},
    {kDosWriteFault, "write fault"},
    {kDosReadFault, "read fault"},
    {kDosSharingViolation, "sharing violation"},
    {kDosDiskRead, "disk read error"},
    {kDosDiskWrite, "disk write error"},
    {kDosNotAssigned, "file not assigned"},
    {kDosNotOpen, "file not open"},
    {kDosNotOpenForInput, "file not open for input"},
    {kDosNotOpenForOutput, "file not open for output"},
};

/// Returns a short description of the code; "I/O error" for a code the table does not list.
constexpr std::string_view DescribeDosError(uint16_t code) {
  for (const DosErrorMeaning& entry : kDosErrorMeanings) {
    if (entry.code == code) return entry.meaning;
  }
  return "I/O error";
}

/// The outcome of a file operation: 0, or the DOS error code of its failure.
struct [[nodiscard]] DosStatus {
  uint16_t code = 0;

  constexpr bool failed() const { return code != 0; }
};

}  // namespace quorveln
