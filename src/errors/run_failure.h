#pragma once
// How a step of the run failed, handed back to the run sequence, which alone ends the run:
//   - a fatal condition the host's sysop is told about: the message goes into the error log
//     (errors/error_log.h) and the run ends with exit code 0;
//   - a run-time I/O error, a file operation that failed where nobody expected it: one line on
//     standard error with the DOS status and the file, and the status as the exit code; no
//     error-log entry.

#include <cstdint>
#include <string>
#include <string_view>

enum class FailureKind : uint8_t { kNone, kLogged, kRunTimeError };

struct [[nodiscard]] RunFailure {
  FailureKind kind = FailureKind::kNone;
  std::string message;  // kLogged: the error log's message
  uint16_t status = 0;  // kRunTimeError: the DOS status, the exit code
  std::string file;     // kRunTimeError: the file it concerns

  bool failed() const { return kind != FailureKind::kNone; }
};

/// No failure: the step did all it had to.
inline RunFailure Succeeded() { return RunFailure{}; }

/// A fatal condition for the error log.
inline RunFailure LoggedFailure(std::string_view message) {
  return RunFailure{FailureKind::kLogged, std::string(message), 0, {}};
}

/// The run-time I/O error with `status` (not 0) on `file`.
inline RunFailure RunTimeError(uint16_t status, std::string_view file) {
  return RunFailure{FailureKind::kRunTimeError, {}, status, std::string(file)};
}

/// The run-time I/O error for a status that may be 0, which is success.
inline RunFailure RunTimeErrorUnless0(uint16_t status, std::string_view file) {
  return status == 0 ? Succeeded() : RunTimeError(status, file);
}
