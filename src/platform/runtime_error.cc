#include "platform/runtime_error.h"

#include <cstdio>

#include "platform/dos_error.h"

void ReportRunTimeError(uint16_t status, std::string_view file) {
  std::string_view meaning = DescribeDosError(status);
  std::fprintf(stderr, "quorveln: run-time error %u: %.*s (%.*s)\n", static_cast<unsigned>(status),
               static_cast<int>(meaning.size()), meaning.data(), static_cast<int>(file.size()),
               file.data());
}
