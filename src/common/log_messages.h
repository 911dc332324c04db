#pragma once
// Every message a run writes into the error log, in this one table: the readers and writers
// that fail take their text from here, and the DOS manual's list of messages is checked against
// it, so a message is never left out of the manual. A message about one of the host's files is
// `before`, the file's path as the run formed it (the directory as configured, then the name),
// and `after`; every other message is `before` alone.

#include <string_view>

namespace quorveln {

struct LogMessage {
  std::string_view before;
  std::string_view after;
};

inline constexpr LogMessage kConfigFileNotFound = {"Configuration file not found.", ""};
inline constexpr LogMessage kConfigFileInvalid = {
    "Invalid parameters specified in configuration file.", ""};
// MAKEWILD.DAT or NODEINFO.DAT cannot be opened.
inline constexpr LogMessage kHostFileNotFound = {"", " not found."};
// The first record of MAKEWILD.DAT or NODEINFO.DAT cannot be read, or the node's activity log
// cannot be opened.
inline constexpr LogMessage kFileUnreadable = {"Error reading ", "."};
inline constexpr LogMessage kColorFileInvalid = {"Invalid parameters specified in QUORVELN.CLR.",
                                                 ""};
inline constexpr LogMessage kPeriodOutOfRange = {"Statistics out of range (greater than 99,999).",
                                                 ""};
inline constexpr LogMessage kTotalsOutOfRange = {
    "Statistics out of range (greater than 9,999,999).", ""};
inline constexpr LogMessage kDisplayFile1NotCreated = {
    "Can't create display file specified in configuration file.", ""};
inline constexpr LogMessage kDisplayFile1NotWritten = {"Could not create display file.", ""};
inline constexpr LogMessage kDisplayFile2NotAppended = {
    "Can't append display file specified in configuration file.", ""};
inline constexpr LogMessage kDisplayFile2NotWritten = {"Error writing Temp Stats.", ""};

}  // namespace quorveln
