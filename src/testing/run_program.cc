#include "testing/run_program.h"

#include <filesystem>

#include "testing/start_program.h"
#include "testing/test_files.h"

namespace quorveln {

namespace {

struct StartedRun {
  StartedProgram program;
  std::string out_path;
  std::string err_path;
};

// `tag` keeps apart the output files of runs in the same directory.
StartedRun StartRun(const ProgramRun& run, const std::string& tag) {
  StartedRun started;
  started.out_path = run.directory + "/.stdout" + tag;
  started.err_path = run.directory + "/.stderr" + tag;
  started.program = StartProgram(run, started.out_path, started.err_path);
  return started;
}

ProgramResult FinishRun(const StartedRun& started) {
  ProgramResult result;
  std::string note = WaitForProgram(started.program, &result);
  result.standard_output = ReadWholeFile(started.out_path);
  // The note is added to the output, so that a test that fails on the exit code shows why.
  result.standard_error = ReadWholeFile(started.err_path) + note;
  std::error_code ignored;
  std::filesystem::remove(started.out_path, ignored);
  std::filesystem::remove(started.err_path, ignored);
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  return FinishRun(StartRun({program, arguments, directory, environment}, ""));
}

std::vector<ProgramResult> RunProgramsAtOnce(const std::vector<ProgramRun>& runs) {
  std::vector<StartedRun> started;
  for (size_t i = 0; i < runs.size(); ++i) {
    started.push_back(StartRun(runs[i], "-" + std::to_string(i)));
  }
  std::vector<ProgramResult> results;
  for (const StartedRun& run : started) results.push_back(FinishRun(run));
  return results;
}

}  // namespace quorveln
