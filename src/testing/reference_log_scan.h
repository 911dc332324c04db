#pragma once
// A simple byte-at-a-time reference for the activity log's new-user flag, following the text
// rules, for tests to check the real scan against.

#include <string>

namespace quorveln {

/// Whether the last marker line of `log` is the new-user marker: a line's first 18 characters
/// are taken, the rest is skipped up to the CR and one LF after it, and the text ends at the
/// first Ctrl-Z.
bool ReferenceNewUserFlag(const std::string& log);

}  // namespace quorveln
