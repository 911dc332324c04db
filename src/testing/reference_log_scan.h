#pragma once
// The new-user flag of an activity log as the text rules give it, one byte at a time and
// nothing clever, for tests to judge the real scan by.

#include <string>

namespace quorveln {

/// Whether the last marker line of `log` is the new-user marker: a line's first 18 characters
/// are taken, the rest is skipped up to the CR and one LF after it, and the text ends at the
/// first Ctrl-Z.
bool ReferenceNewUserFlag(const std::string& log);

}  // namespace quorveln
