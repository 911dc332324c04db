#pragma once
// The command line. The host starts the program without arguments, but a host's batch files may
// pass words of their own, so the command line is only read when its first word is one of the
// sysop's flags or looks like one: it starts with "-" or another dash (an en dash pasted from a
// web page), or with "/" and a flag's name. Any other command line means a normal run. A
// mistyped flag is refused rather than treated as a real run, which would count a caller who was
// never there.

#include <cstdint>
#include <string_view>

namespace quorveln {

enum class ProgramRequest : uint8_t {
  kRun,          // a normal run, whatever else the command line holds
  kHelp,         // --help alone
  kVersion,      // --version alone
  kCheck,        // --check alone
  kUsageError,   // one of the flags followed by more words
  kUnknownFlag,  // a first word that looks like a flag and is none
};

/// What the system's command lines hold besides the flags every system reads.
struct CommandLineDialect {
  /// DOS: "/CHECK", "/VERSION", "/HELP" and "/H" in any letter case are flags too.
  bool slash_flags = false;
  /// Windows passes the arguments in its ANSI code page, where 0x96 and 0x97 are the en and em
  /// dash; DOS's code pages have no dash there (0x96 is a letter in code page 437).
  bool ansi_dashes = false;
};
inline constexpr CommandLineDialect kDosCommandLine{.slash_flags = true, .ansi_dashes = false};
inline constexpr CommandLineDialect kHostedCommandLine{.slash_flags = false, .ansi_dashes = true};

inline constexpr int kExitUsageError = 2;

/// Returns what argv[1] to argv[argc - 1] ask for: one of the exact flags ("-h", "-?" and "/?"
/// also mean help, and the dialect's own), or a refusal if the first word looks like a flag but
/// is none ("--HELP", "--chek", "check" after an em dash, "/check" outside DOS, "/CHECKS"). Any
/// other first word ("3", "check", "/x") comes from a batch file, and the run goes ahead.
[[nodiscard]] ProgramRequest ReadCommandLine(int argc, const char* const* argv,
                                             CommandLineDialect dialect);

/// Shows the help, the version, or the usage error with the usage line, and returns the exit
/// code: 0 for the help and the version (1 if writing to standard output failed), 2 for the
/// usage error. Touches nothing else: no file, no lock, no console drawing.
[[nodiscard]] int ShowHelp();
[[nodiscard]] int ShowVersion();
[[nodiscard]] int ShowUsageError(std::string_view flag);
[[nodiscard]] int ShowUnknownFlag(std::string_view flag);

}  // namespace quorveln
