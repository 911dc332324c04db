/*
 * Sorts the first command-line word into a flag, a refusal or a normal run, and writes the text
 * that answers a flag or a refusal. ReadCommandLine goes by argv[1] and the number of words:
 * RequestedFlag tries the exact flags first, then the slash names, then the dash test, and a word
 * that matches none of them means a normal run. The caller's dialect decides whether slash names
 * count as flags and whether the single-byte dashes are recognised. The Show functions write their
 * lines and hand back an exit code for the caller to end with.
 */
#include "run/command_line.h"

#include <span>
#include <string>

#include "common/fill_in.h"
#include "common/product.h"
#include "common/short_string.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"
#include "run/system_help.h"

namespace quorveln {

namespace {

constexpr std::string_view kUsage = "usage: quorveln [--check | --help | --version]";

constexpr std::string_view kHelpLines[] = {
    kUsage,
    "Draws the statistics bulletins of a multi-node DOS bulletin board host. The",
    "host runs it after every call, on the node where the call took place, in the",
    "directory that holds QUORVELN.CFG, with WCNODEID set to the node's number.",
    "",
    "  --check    tell what a run here would do, in the order of a run, and whether",
    "             it would succeed; writes, locks and draws nothing. The verdict",
    "             names the run's exit code. The check's own exit code is 0 when a",
    "             run would succeed with the bulletins as meant, and 1 when it would",
    "             stop with an error-log entry or a run-time error, or publish wrong",
    "             bulletins, or when the report could not be written, and 3 when it",
    "             cannot foresee the run (another process holds a lock the run would",
    "             wait for, or on DOS the disk is so nearly full that the end hangs",
    "             on the pages' sizes or on DOS's error for a full root directory);",
    "             on DOS it is DOS's error code when QVCHECK.EXE cannot be",
    "             started (2: it is not beside QUORVELN.EXE)",
    "  --help     show this text",
    "  --version  show the version",
    "",
    "  -h, -?, /?  the same as --help",
    "  /CHECK, /VERSION, /HELP, /H",
    "              on DOS, the same as --check, --version, --help (any letter case)",
    "",
    "A first word that looks like one of these and is none is refused (exit code 2):",
    "one that starts with - or another dash (an en or em dash, a minus sign), or",
    "with / and one of these names. Any other command line is ignored, and the run",
    "goes on as without one.",
    "",
    "Environment:",
    "  WCNODEID    the node's number (001 when it is not set)",
};

struct FlagRequest {
  std::string_view flag;
  ProgramRequest request;
};

// Compared byte for byte and in either dialect, so "--HELP" matches nothing here and is then
// refused for its leading dash.
constexpr FlagRequest kFlags[] = {
    {"--help", ProgramRequest::kHelp},   {"--version", ProgramRequest::kVersion},
    {"--check", ProgramRequest::kCheck}, {"-h", ProgramRequest::kHelp},
    {"-?", ProgramRequest::kHelp},       {"/?", ProgramRequest::kHelp},
};

// DOS's own switches, compared in capitals after the "/". A word that starts with one of the
// longer names ("/CHECKS", "/VERSION:2") is a mistyped flag on every system; "/H" and "/?" are
// refused only alone, so that a word such as "/HOST" still goes to the run.
constexpr FlagRequest kSlashFlags[] = {
    {"CHECK", ProgramRequest::kCheck},
    {"VERSION", ProgramRequest::kVersion},
    {"HELP", ProgramRequest::kHelp},
    {"H", ProgramRequest::kHelp},
};
// Counted in letters without the slash. "HOST" starts with "H", but that name has 1 letter, under
// 4, so the word is not marked as mistyped; "CHECKS" starts with the 5-letter "CHECK" and is.
constexpr size_t kShortestPrefixName = 4;

// Dashes other than "-" that a word pasted from a web page or a word processor starts with, in
// UTF-8: hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal bar, minus sign,
// small em dash, small and fullwidth hyphen-minus.
constexpr std::string_view kUtf8Dashes[] = {
    "\xE2\x80\x90", "\xE2\x80\x91", "\xE2\x80\x92", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xE2\x80\x95", "\xE2\x88\x92", "\xEF\xB9\x98", "\xEF\xB9\xA3", "\xEF\xBC\x8D",
};
constexpr char kAnsiEnDash = '\x96';
constexpr char kAnsiEmDash = '\x97';

bool StartsWithDash(std::string_view word, CommandLineDialect dialect) {
  if (word.starts_with('-')) return true;
  for (std::string_view dash : kUtf8Dashes) {
    // The whole three-byte sequence has to match: an opening curly quote (E2 80 9C) shares its
    // first two bytes with the em dash (E2 80 94) and must still go to the run.
    if (word.starts_with(dash)) return true;
  }
  return dialect.ansi_dashes && (word.starts_with(kAnsiEnDash) || word.starts_with(kAnsiEmDash));
}

// The flag a word starting with "/" names, or kRun; `*mistyped` tells whether it starts with a
// flag's name without being it.
ProgramRequest SlashFlag(std::string_view word, bool* mistyped) {
  *mistyped = false;
  if (!word.starts_with('/')) return ProgramRequest::kRun;
  std::string name = UpperCased(word.substr(1));
  for (const FlagRequest& entry : kSlashFlags) {
    if (name == entry.flag) return entry.request;
    if (entry.flag.size() >= kShortestPrefixName && name.starts_with(entry.flag)) *mistyped = true;
  }
  return ProgramRequest::kRun;
}

// The exact flags have to be tried before the dash test, which would refuse "--help" for its
// leading dash.
ProgramRequest RequestedFlag(std::string_view word, CommandLineDialect dialect) {
  for (const FlagRequest& entry : kFlags) {
    if (word == entry.flag) return entry.request;
  }
  bool mistyped = false;
  ProgramRequest slash = SlashFlag(word, &mistyped);
  if (slash != ProgramRequest::kRun) {
    // A slash name is refused where the dialect does not read it, rather than ignored: "/check"
    // comes back from SlashFlag as kCheck and becomes kUnknownFlag here.
    return dialect.slash_flags ? slash : ProgramRequest::kUnknownFlag;
  }
  return mistyped || StartsWithDash(word, dialect) ? ProgramRequest::kUnknownFlag
                                                   : ProgramRequest::kRun;
}

}  // namespace

// A missing or null first word returns kRun before anything reads it, so a caller that gets
// another request may use argv[1].
ProgramRequest ReadCommandLine(int argc, const char* const* argv, CommandLineDialect dialect) {
  if (argc < 2 || argv[1] == nullptr) return ProgramRequest::kRun;
  ProgramRequest request = RequestedFlag(argv[1], dialect);
  bool is_flag = request != ProgramRequest::kRun && request != ProgramRequest::kUnknownFlag;
  // Further words change the result of a recognised flag only. "/CHECK 3" is a usage error where
  // slash flags are read and stays an unknown flag elsewhere, while "NODE3 --help" stays a run.
  return is_flag && argc > 2 ? ProgramRequest::kUsageError : request;
}

int ShowHelp() {
  const std::span<const std::string_view> parts[] = {kHelpLines, SystemHelpLines()};
  for (std::span<const std::string_view> lines : parts) {
    for (std::string_view line : lines) {
      // The first line that fails ends the help, so exit code 1 can follow a partly shown text.
      if (!WriteOutputLine(line)) return 1;
    }
  }
  return 0;
}

int ShowVersion() { return WriteOutputLine(FillIn("quorveln {}"sv, {kProgramVersion})) ? 0 : 1; }

// The exit code is 2 whatever becomes of the two lines.
int ShowUnknownFlag(std::string_view flag) {
  WriteErrorLine(FillIn("quorveln: unknown flag {}"sv, {flag}));
  WriteErrorLine(kUsage);
  return kExitUsageError;
}

int ShowUsageError(std::string_view flag) {
  WriteErrorLine(FillIn("quorveln: {} takes no arguments"sv, {flag}));
  WriteErrorLine(kUsage);
  return kExitUsageError;
}

}  // namespace quorveln
