#pragma once
// Turns a DOS path, as written in the configuration and the host's records, into a path for the
// operating system, following the way a DOS emulator on Linux maps the host's files:
// - "\" and "/" both separate directories;
// - a drive letter and a colon ("C:\HOST\", "C:HOST\", "c:") stand for the Linux directory
//   named by QUORVELN_DRIVE_C (one variable per letter, A to Z); a drive with no variable gives
//   "path not found";
// - without a drive a path is relative to the current directory, or from the root when it
//   starts with a separator;
// - each component is looked up exactly first, then ignoring the case of ASCII letters; if it
//   matches several entries and none exactly, the program does not guess;
// - trailing spaces in a component are dropped, because DOS names never end in spaces, so
//   "STATS.BBS   " is the STATS.BBS the host reads; a component of only spaces names nothing.
//
// On Windows the path is passed to the system as written, because Windows handles drive
// letters, both separators and any letter case itself; only trailing spaces are dropped, as
// above.

#include <cstdint>
#include <string>

#include "platform/dos_services.h"

namespace quorveln {

/// Whether the system itself finds a name in any letter case (DOS, Windows), rather than the
/// lookup above doing it (Linux).
bool SystemFoldsCase();

/// Returns the operating system's name for the current directory, where a relative path starts;
/// empty if the system cannot report it.
std::string CurrentDirectory();

/// The native tables' describe: the translation done by TranslateDosPath in full, without
/// changing any file. Everything outside platform/ asks Dos().describe instead.
DosPathReport DescribeNativePath(const char* dos_path);

/// Fills `native` and returns 0, or returns the DOS error code the open would fail with: 3 for a
/// drive without a mapping, or a directory that is ambiguous or named by only spaces; 2 for a
/// file that is ambiguous or named by only spaces. A component that matches nothing is kept as
/// written, so that the open fails or the create makes the file under that name.
uint16_t TranslateDosPath(const char* dos_path, std::string* native);

}  // namespace quorveln
