/*
 * Forks one child per run, sends its output to files in the run's directory, and later turns the
 * wait status and those files into a ProgramResult. Because the output goes to files and not
 * pipes, overlapping runs can keep writing while the parent waits for them one by one. Each
 * started run is finished once, which reaps the child and deletes its files.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

struct StartedRun {
  pid_t pid = -1;
  std::string out_path;
  std::string err_path;
};

// `tag` keeps the output files of runs in the same directory apart.
StartedRun StartRun(const ProgramRun& run, const std::string& tag) {
  StartedRun started;
  // The child opens these paths after its chdir, but the parent reads them from its own directory,
  // so `run.directory` should be absolute.
  started.out_path = run.directory + "/.stdout" + tag;
  started.err_path = run.directory + "/.stderr" + tag;
  started.pid = fork();
  if (started.pid == 0) {
    if (chdir(run.directory.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : run.environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open(started.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(started.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(run.program.c_str(), argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and stdio buffers inherited from
    // the test process.
    _exit(127);
  }
  return started;
}

ProgramResult FinishRun(const StartedRun& started) {
  ProgramResult result;
  int status = 0;
  waitpid(started.pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.standard_output = ReadWholeFile(started.out_path);
  result.standard_error = ReadWholeFile(started.err_path);
  unlink(started.out_path.c_str());
  unlink(started.err_path.c_str());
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
    // Runs 0 and 1 in one directory write to .stdout-0 and .stdout-1.
    started.push_back(StartRun(runs[i], "-" + std::to_string(i)));
  }
  std::vector<ProgramResult> results;
  for (const StartedRun& run : started) results.push_back(FinishRun(run));
  return results;
}

// The kernel's link names the running binary, whatever argv[0] or the current directory is.
std::string TestBinaryPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }
