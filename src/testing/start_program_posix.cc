/*
 * Splits a run into a fork that returns at once and a wait that reaps the child, linked by the
 * process id in StartedProgram. Each started program needs exactly one wait.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/start_program.h"

namespace quorveln {

StartedProgram StartProgram(const ProgramRun& run, const std::string& out_path,
                            const std::string& err_path) {
  StartedProgram started;
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(run.directory.c_str()) != 0) _exit(127);
    // This runs in the child, so the changes do not touch the test's own environment.
    for (const auto& [name, value] : run.environment) {
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(run.program.c_str(), argv.data());
    _exit(127);
  }
  // A failed chdir or exec shows up later as exit code 127; start_error covers only the fork.
  if (pid > 0) started.process = pid;
  if (pid < 0) started.start_error = static_cast<uint32_t>(errno);
  return started;
}

std::string WaitForProgram(const StartedProgram& started, ProgramResult* result) {
  if (started.process == 0)
    return "[not started: error " + std::to_string(started.start_error) + "]";
  int status = 0;
  waitpid(static_cast<pid_t>(started.process), &status, 0);
  // After a signal, exit_code keeps the value it came with, -1 in a fresh ProgramResult, and the
  // note stays empty.
  if (WIFEXITED(status)) result->exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result->signal = WTERMSIG(status);
  return "";
}

std::string TestBinaryPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace quorveln
