/*
 * Turns the command line into one action, either an answer to a flag, a refusal or the real run,
 * and ends the program with that action's exit code.
 */
#include "check/check_host.h"
#include "platform/program_end.h"
#include "run/command_line.h"
#include "run/run_sequence.h"
#include "run/system_help.h"

int main(int argc, char** argv) {
  using quorveln::ProgramRequest;
  // The cases have no break and rely on EndProgram not returning; otherwise control would fall
  // into the next request.
  switch (quorveln::ReadCommandLine(argc, argv, quorveln::SystemCommandLine())) {
    case ProgramRequest::kHelp:
      quorveln::EndProgram(quorveln::ShowHelp());
    case ProgramRequest::kVersion:
      quorveln::EndProgram(quorveln::ShowVersion());
    case ProgramRequest::kCheck:
      quorveln::EndProgram(quorveln::ShowHostCheck(quorveln::MakeBulletinsUnseen));
    case ProgramRequest::kUsageError:
      quorveln::EndProgram(quorveln::ShowUsageError(argv[1]));
    case ProgramRequest::kUnknownFlag:
      quorveln::EndProgram(quorveln::ShowUnknownFlag(argv[1]));
    case ProgramRequest::kRun:
      break;
  }
  quorveln::EndProgram(quorveln::RunQuorveln());
}
