/*
 * Builds the failure values that steps return; the kind set here decides whether the text reads
 * back as a message or as a file.
 */
#include "common/run_failure.h"

namespace quorveln {

RunFailure LoggedFailure(std::string_view message) {
  RunFailure failure;
  failure.kind = FailureKind::kLogged;
  Assign(failure.text, message);
  return failure;
}

RunFailure LoggedFailure(const LogMessage& message, std::string_view path) {
  // Concat cuts at 255 bytes, so an overlong path loses the end of the message first.
  return LoggedFailure(Concat({message.before, path, message.after}));
}

RunFailure RunTimeError(uint16_t status, std::string_view file) {
  RunFailure failure;
  failure.kind = FailureKind::kRunTimeError;
  failure.status = status;
  Assign(failure.text, file);
  return failure;
}

RunFailure RunTimeErrorUnless0(uint16_t status, std::string_view file) {
  return status == 0 ? Succeeded() : RunTimeError(status, file);
}

}  // namespace quorveln
