#pragma once
// The error log, where a run reports a fatal condition to the sysop. An entry is three lines,
// appended to QUORVELN.ERR in the current directory: the date and time, "     * " and the
// message, and 80 hyphens. The run then ends with exit code 0, the same as a run without failure,
// and the console is left as it is; if the log cannot be written, the run ends with the run-time
// I/O error instead. The entry is written under an exclusive lock on QUORVELN.ELK, so that no
// entry is lost when several nodes fail at the same moment.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_failure.h"
#include "dosfile/lock_file.h"

namespace quorveln {

inline constexpr std::string_view kErrorLogName = "QUORVELN.ERR";
inline constexpr std::string_view kErrorLogLockName = "QUORVELN.ELK";

/// Appends the entry for `message`. Returns the run-time error on QUORVELN.ERR if the log's open,
/// create, a write or the close fails. `*lock` gets the log's lock, still held, for the run to
/// let go where it ends; none is held if the lock could not be taken.
RunFailure WriteErrorLogEntry(std::string_view message, HeldLock* lock);

/// How a run ends after `failure`: a logged failure is written to the error log and stays the
/// end, unless the log cannot be written, when that run-time error is the end instead; any other
/// failure is its own end.
/// `*lock` gets the log's lock, as above.
RunFailure EndWithLogEntry(const RunFailure& failure, HeldLock* lock);

/// The message as the entry holds it: cut where its line, "     * " and the message, is cut.
std::string LoggedMessage(std::string_view message);

/// "Sat  1/4/25": day name, two spaces, month/day/two-digit year, no leading zeros.
std::string DateStamp();
/// "09:05:03": hour, minute and second in two digits each.
std::string TimeStamp();
/// The decimal text, with a leading "0" if it is one character long.
std::string TwoDigits(uint16_t value);

}  // namespace quorveln
