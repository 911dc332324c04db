#include "check/check_host.h"
#include "platform/program_end.h"
#include "run/command_line.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  switch (ReadCommandLine(argc, argv)) {
    case ProgramRequest::kHelp:
      EndProgram(ShowHelp());
    case ProgramRequest::kVersion:
      EndProgram(ShowVersion());
    case ProgramRequest::kCheck:
      EndProgram(ShowHostCheck());
    case ProgramRequest::kUsageError:
      EndProgram(ShowUsageError(argv[1]));
    case ProgramRequest::kUnknownFlag:
      EndProgram(ShowUnknownFlag(argv[1]));
    case ProgramRequest::kRun:
      break;
  }
  EndProgram(RunQuorveln());
}
