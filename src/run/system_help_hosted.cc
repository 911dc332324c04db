/*
 * Picks the hosted command-line dialect and supplies the help's lines on the drive variables.
 */
#include "run/system_help.h"

namespace quorveln {

namespace {

constexpr std::string_view kDriveHelpLines[] = {
    "  QUORVELN_DRIVE_A to QUORVELN_DRIVE_Z",
    "              on Linux, the directory that stands for a DOS drive, for paths",
    "              that start with a drive letter: with QUORVELN_DRIVE_C=/srv/bbs,",
    "              C:\\HOST\\ is looked up as /srv/bbs/HOST/ (in any letter case);",
    "              a drive without its variable is \"path not found\"",
};

}  // namespace

CommandLineDialect SystemCommandLine() { return kHostedCommandLine; }

// The span views the array above, whose static storage keeps it valid after the return; its length
// follows the array's.
std::span<const std::string_view> SystemHelpLines() { return kDriveHelpLines; }

}  // namespace quorveln
