#pragma once
// Turns a DOS path as the configuration and the host's records hold it into a path for the
// operating system, the way a DOS emulator on Linux keeps the host's files:
// - "\" and "/" both separate directories;
// - a drive letter and a colon ("C:\HOST\", "C:HOST\", "c:") stand for the Linux directory
//   named by QUORVELN_DRIVE_C (one variable per letter, A to Z); an unmapped drive is
//   "path not found";
// - without a drive a path is relative to the current directory, or from the root when it
//   starts with a separator;
// - each component is looked up exactly first and then without regard to the case of ASCII
//   letters; a component that matches several entries and none exactly is not guessed at;
// - spaces at the end of a component are dropped, since DOS keeps none in a name, so
//   "STATS.BBS   " is the STATS.BBS the host reads; a component of spaces alone names nothing.
//
// On Windows the path goes to the system as written, since drive letters, both separators and
// names in any letter case are its own; only the spaces at the end of each component are
// dropped as above.

#include <cstdint>
#include <string>

namespace quorveln {

/// What becomes of a DOS path here, in full, for `quorveln --check`.
enum class DosPathFinding : uint8_t {
  kFound,          // `native` is an existing entry
  kNotFound,       // its last name matches nothing; a create makes `native`
  kNoDirectory,    // a directory on the way matches nothing
  kAmbiguous,      // `name` matches several entries in letter case alone, none exactly
  kUnmappedDrive,  // the drive's variable, `name`, is not set
  kNoName,         // the path is empty, or a name in it is spaces alone
};

struct DosPathReport {
  DosPathFinding finding = DosPathFinding::kNoName;
  uint16_t error = 0;         // what TranslateDosPath gives: 0, or the DOS error code
  std::string native;         // the operating system's path, when `error` is 0
  std::string name;           // kAmbiguous: the name; kUnmappedDrive: the variable
  uint64_t size = 0;          // kFound: the file's size in bytes
  bool is_directory = false;  // kFound: a directory rather than a file
  bool writable = false;      // kFound: the entry may be written; kNotFound: its directory
                              // takes new files
};

/// The operating system's name of the current directory, where a relative path starts; empty
/// when the system cannot tell it.
std::string CurrentDirectory();

/// The translation below, told in full; it touches nothing.
DosPathReport DescribeDosPath(const char* dos_path);

/// Fills `native` and gives 0, or gives the DOS error code that the open would fail with
/// (3 for a drive without a mapping, an ambiguous directory or one named by spaces alone; 2 for
/// an ambiguous file or one named by spaces alone). A
/// component that matches nothing is kept as written, so that the open or create itself fails
/// or creates the file under that name.
uint16_t TranslateDosPath(const char* dos_path, std::string* native);

}  // namespace quorveln
