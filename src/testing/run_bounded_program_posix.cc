#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "testing/run_bounded_program.h"

extern char** environ;

namespace quorveln {

namespace {

// Returns the test's environment with the options' changes, in the form the child's execve
// needs.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    std::string name = text.substr(0, text.find('='));
    bool changed = false;
    // A changed name is dropped from the copy even if its new value is empty, which is how
    // unsetting works: with A=1 inherited, {A, ""} gives no A and {A, "2"} gives A=2.
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) result.push_back(name + "=" + value);
  }
  return result;
}

// Monotonic, so that setting the system clock cannot stretch or cut the time limit.
int64_t NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Makes only async-signal-safe calls between the fork and the exec.
[[noreturn]] void BecomeProgram(const char* program, char* argument, const char* directory,
                                char** envp, int out_fd, int err_fd, int64_t file_size_limit,
                                int open_file_limit, int user) {
  if (chdir(directory) != 0) _exit(127);
  int in = open("/dev/null", O_RDONLY);
  if (in < 0 || dup2(in, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(127);
  if (file_size_limit >= 0) {
    // As a shell leaves it, whatever this test process does: the program must ignore the
    // signal itself, or a write past the limit kills it.
    signal(SIGXFSZ, SIG_DFL);
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(file_size_limit);
    limit.rlim_max = static_cast<rlim_t>(file_size_limit);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  if (open_file_limit >= 0) {
    // As a shell starts a program: with the three standard handles alone, whatever this test
    // process has open, so that the limit leaves the program the same room every time.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(open_file_limit);
    limit.rlim_max = static_cast<rlim_t>(open_file_limit);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
  }
  if (user >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(user)) != 0 ||
                    setuid(static_cast<uid_t>(user)) != 0)) {
    _exit(127);
  }
  char* argv[] = {const_cast<char*>(program), argument, nullptr};
  execve(program, argv, envp);
  _exit(127);
}

// Reads both pipes to their ends or until the deadline; returns false if the deadline came
// first.
bool DrainPipes(int out_fd, int err_fd, int64_t deadline, ProgramResult* result) {
  // Both pipes are watched together: reading one to its end first could hang while the child
  // blocks on the other, full one.
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result->standard_output, &result->standard_error};
  int open_count = 2;
  while (open_count > 0) {
    int64_t left = deadline - NowMilliseconds();
    if (left <= 0) return false;
    int ready = poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so a finished pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  return true;
}

}  // namespace

BoundedRun RunBoundedProgram(const std::string& program, const std::string& directory,
                             const BoundedRunOptions& options) {
  std::vector<std::string> environment = ChildEnvironment(options.environment);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Made before the fork, as everything the child needs.
  std::string argument = options.argument;
  BoundedRun run;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  int64_t deadline = NowMilliseconds() + int64_t{options.timeout_seconds} * 1000;
  pid_t pid = fork();
  if (pid == 0) {
    BecomeProgram(program.c_str(), argument.empty() ? nullptr : argument.data(), directory.c_str(),
                  envp.data(), out_pipe[1], err_pipe[1], options.file_size_limit,
                  options.open_file_limit, options.user);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid > 0 && !DrainPipes(out_pipe[0], err_pipe[0], deadline, &run.result)) {
    run.timed_out = true;
    kill(pid, SIGKILL);
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  if (pid < 0) return run;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.result.signal = WTERMSIG(status);
  return run;
}

std::string SanitizerReport(const std::string& standard_error) {
  // The order of this list decides, not the position in the text; at most 400 bytes from the
  // marker on are returned.
  for (const char* marker :
       {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"}) {
    size_t at = standard_error.find(marker);
    if (at != std::string::npos) return standard_error.substr(at, 400);
  }
  return std::string();
}

}  // namespace quorveln
