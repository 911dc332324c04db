#pragma once
// The command line. The host starts the program without one, and a host's batch files may pass
// words of their own, so the command line is read only when its first word is one of the
// sysop's flags or looks like one (starts with "-"); any other command line is the run the host
// has always started. A mistyped flag is refused rather than taken for a real run, which would
// count a caller who was never there.

#include <cstdint>
#include <string_view>

namespace quorveln {

enum class ProgramRequest : uint8_t {
  kRun,          // the run, whatever else the command line holds
  kHelp,         // --help alone
  kVersion,      // --version alone
  kCheck,        // --check alone
  kUsageError,   // one of the flags followed by more words
  kUnknownFlag,  // a first word that starts with "-" and is none of the flags
};

inline constexpr int kExitUsageError = 2;

/// What argv[1] to argv[argc - 1] ask for: the exact flags ("-h", "-?" and "/?" are the help
/// too), or a refusal of a first word that starts with "-" ("--HELP", "--chek"); any other first
/// word ("3", "check", "/x") is a batch file's, and the run goes on.
[[nodiscard]] ProgramRequest ReadCommandLine(int argc, const char* const* argv);

/// Shows the help, the version, or the usage error with the usage line, and gives the exit
/// code: 0 for the help and the version (1 when standard output refused them), 2 for the usage
/// error. Nothing else is touched: no file, no lock, no console drawing.
[[nodiscard]] int ShowHelp();
[[nodiscard]] int ShowVersion();
[[nodiscard]] int ShowUsageError(std::string_view flag);
[[nodiscard]] int ShowUnknownFlag(std::string_view flag);

}  // namespace quorveln
