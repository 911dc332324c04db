#include "errors/run_time_error.h"

#include <string>

#include "common/decimal_text.h"
#include "common/fill_in.h"
#include "platform/dos_error.h"
#include "platform/program_end.h"

namespace quorveln {

using namespace std::string_view_literals;

void ReportRunTimeError(uint16_t status, std::string_view file) {
  // The name as a C string would show it: cut at a NUL, which the configuration may contain.
  WriteErrorLine(
      FillIn("quorveln: run-time error {}: {} ({})"sv,
             {DecimalText(status), DescribeDosError(status), file.substr(0, file.find('\0'))}));
}

}  // namespace quorveln
