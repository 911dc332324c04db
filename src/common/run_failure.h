#pragma once
// How a step of the run failed, returned to the run sequence, which is the only place that ends
// the run:
//   - a fatal condition reported to the host's sysop: one of the messages of log_messages.h
//     goes into the error log (errors/error_log.h) and the run ends with exit code 0;
//   - a run-time I/O error, a file operation that failed unexpectedly: one line with the DOS
//     status and the file (errors/run_time_error.h), and the status as the exit code; no
//     error-log entry.
// The text is a short string rather than a std::string, so that returning a failure adds no
// string code at each return to the DOS build's small code segment.

#include <cstdint>
#include <string_view>

#include "common/log_messages.h"
#include "common/short_string.h"

namespace quorveln {

enum class FailureKind : uint8_t { kNone, kLogged, kRunTimeError };

struct [[nodiscard]] RunFailure {
  FailureKind kind = FailureKind::kNone;
  uint16_t status = 0;    // kRunTimeError: the DOS status, the exit code
  ShortString<255> text;  // kLogged: the error log's message; kRunTimeError: the file

  bool failed() const { return kind != FailureKind::kNone; }
  std::string_view message() const { return kind == FailureKind::kLogged ? text.view() : ""sv; }
  std::string_view file() const { return kind == FailureKind::kRunTimeError ? text.view() : ""sv; }
};

/// No failure: the step completed.
inline RunFailure Succeeded() { return RunFailure{}; }

/// A fatal condition for the error log, with its whole message.
RunFailure LoggedFailure(std::string_view message);
/// A fatal condition for the error log, with one of the table's messages (log_messages.h);
/// `path` goes between its two parts.
RunFailure LoggedFailure(const LogMessage& message, std::string_view path = {});

/// The run-time I/O error with `status` (not 0) on `file`.
RunFailure RunTimeError(uint16_t status, std::string_view file);

/// The run-time I/O error for a status that may be 0, which is success.
RunFailure RunTimeErrorUnless0(uint16_t status, std::string_view file);

}  // namespace quorveln
