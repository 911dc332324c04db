#pragma once
// The error log, where a run that meets a fatal condition tells the sysop. An entry is three
// lines: the date and time, "     * " and the message, and 80 hyphens, appended to QUORVELN.ERR
// in the current directory. The run then ends with exit code 0, the same as a run without
// failure, and the console is left as it is; a log that cannot be written ends it with the
// run-time I/O error instead. The entry is written under an exclusive lock on QUORVELN.ELK, so that
// nodes failing at the same moment keep every entry.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_failure.h"
#include "platform/dos_services.h"

namespace quorveln {

inline constexpr std::string_view kErrorLogName = "QUORVELN.ERR";
inline constexpr std::string_view kErrorLogLockName = "QUORVELN.ELK";

/// Appends the entry for `message`; the run-time error on QUORVELN.ERR when the log's open,
/// create, a write or the close fails. `*lock` is the handle of the log's lock, still held (the
/// run ends holding it), or kNoHandle when it could not be had.
RunFailure WriteErrorLogEntry(std::string_view message, DosHandle* lock);

/// "Sat  1/4/25": day name, two spaces, month/day/two-digit year, no leading zeros.
std::string DateStamp();
/// "09:05:03": hour, minute and second in two digits each.
std::string TimeStamp();
/// The decimal text with "0" put in front when it is one character long.
std::string TwoDigits(uint16_t value);

}  // namespace quorveln
