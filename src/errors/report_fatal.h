#pragma once
// The error log and the end of a run on a fatal condition. An entry is three lines: the date and
// time, "     * " and the message, and 80 hyphens, appended to the name followed by ".ERR" in the
// current directory. The run then ends with exit code 0, the same as a run without failure, and
// the console is left as it is. A failure to write the log ends the run with the platform's
// run-time I/O error instead. The entry is written under an exclusive lock on the name followed
// by ".ELK", so that nodes failing at the same moment keep every entry.

#include <cstdint>
#include <string>
#include <string_view>

/// The short name every caller passes; the log is QUORVELN.ERR.
inline constexpr std::string_view kShortName = "QUORVELN";

[[noreturn]] void ReportFatal(std::string_view name, std::string_view message);

/// "Sat  1/4/25": day name, two spaces, month/day/two-digit year, no leading zeros.
std::string DateStamp();
/// "09:05:03": hour, minute and second in two digits each.
std::string TimeStamp();
/// The decimal text with "0" put in front when it is one character long.
std::string TwoDigits(uint16_t value);

extern const char* const kDayNames[7];
