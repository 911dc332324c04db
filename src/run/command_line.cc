/*
 * Turns the first command-line word into a ProgramRequest and answers the requests for help,
 * version and refusals. ReadCommandLine only classifies and prints nothing; the caller then picks
 * the function to show. Answers go to standard output and yield 1 if a write fails, while refusals
 * go to the error output and yield kExitUsageError.
 */
#include "run/command_line.h"

#include <span>
#include <string>

#include "common/product.h"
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
    "             it would succeed; writes, locks and draws nothing (exit code 0: it",
    "             would succeed, 1: it would stop with an error)",
    "  --help     show this text",
    "  --version  show the version",
    "",
    "  -h, -?, /?  the same as --help",
    "",
    "A first word that starts with - and is none of these is refused (exit code 2).",
    "Any other command line is ignored, and the run goes on as without one.",
    "",
    "Environment:",
    "  WCNODEID    the node's number (001 when it is not set)",
};

struct FlagRequest {
  std::string_view flag;
  ProgramRequest request;
};

// Words are compared whole and with letter case. The table is searched before the test for a
// leading "-", which is how "/?" gets recognised at all.
constexpr FlagRequest kFlags[] = {
    {"--help", ProgramRequest::kHelp},   {"--version", ProgramRequest::kVersion},
    {"--check", ProgramRequest::kCheck}, {"-h", ProgramRequest::kHelp},
    {"-?", ProgramRequest::kHelp},       {"/?", ProgramRequest::kHelp},
};

}  // namespace

ProgramRequest ReadCommandLine(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) return ProgramRequest::kRun;
  std::string_view first = argv[1];
  for (const FlagRequest& entry : kFlags) {
    if (first != entry.flag) continue;
    // argc counts the program's name, so 2 means the flag stands alone; "--check 3" has 3 and is a
    // usage error.
    return argc == 2 ? entry.request : ProgramRequest::kUsageError;
  }
  // An empty first word does not start with "-", so it also means a normal run.
  return first.starts_with('-') ? ProgramRequest::kUnknownFlag : ProgramRequest::kRun;
}

int ShowHelp() {
  const std::span<const std::string_view> parts[] = {kHelpLines, SystemHelpLines()};
  for (std::span<const std::string_view> lines : parts) {
    for (std::string_view line : lines) {
      // The first failed write ends the output, so the system's own lines are not tried after a
      // failure in the common ones.
      if (!WriteOutputLine(line)) return 1;
    }
  }
  return 0;
}

int ShowVersion() {
  return WriteOutputLine(std::string("quorveln ") + std::string(kProgramVersion)) ? 0 : 1;
}

int ShowUnknownFlag(std::string_view flag) {
  WriteErrorLine(std::string("quorveln: unknown flag ") + std::string(flag));
  WriteErrorLine(kUsage);
  return kExitUsageError;
}

int ShowUsageError(std::string_view flag) {
  WriteErrorLine(std::string("quorveln: ") + std::string(flag) + " takes no arguments");
  WriteErrorLine(kUsage);
  return kExitUsageError;
}

}  // namespace quorveln
