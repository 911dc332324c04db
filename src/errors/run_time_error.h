#pragma once
// The run-time I/O error's message: one line on standard error (standard output on DOS) naming
// the status, what it means and the file. Ending the run with the status as its exit code is the
// run sequence's.

#include <cstdint>
#include <string_view>

namespace quorveln {

void ReportRunTimeError(uint16_t status, std::string_view file);

}  // namespace quorveln
