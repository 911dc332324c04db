/*
 * Walks the log once, line by line, and lets each marker line overwrite the flag, so the last
 * marker decides.
 */
#include "testing/reference_log_scan.h"

#include "tally/new_user_tally.h"

namespace quorveln {

bool ReferenceNewUserFlag(const std::string& log) {
  size_t end = log.find('\x1A');
  if (end == std::string::npos) end = log.size();
  bool new_user = false;
  size_t i = 0;
  while (i < end) {
    std::string line;
    while (i < end && log[i] != '\r' && line.size() < 18) line += log[i++];
    while (i < end && log[i] != '\r') ++i;
    // An LF without a CR before it stays part of its line.
    if (i < end) ++i;
    if (i < end && log[i] == '\n') ++i;
    if (line == kLineSettingsMarker) new_user = false;
    if (line == kNewUserMarker) new_user = true;
  }
  return new_user;
}

}  // namespace quorveln
