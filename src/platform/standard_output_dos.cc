/*
 * Writes the text, then the line end, which is not tried when the text was refused.
 */
#include "dos_runtime/dos_interrupt.h"
#include "platform/standard_output.h"

namespace quorveln {

bool WriteOutputLine(std::string_view line) {
  constexpr uint16_t kStandardOutput = 1;
  return WriteHandleFully(kStandardOutput, line.data(), static_cast<uint16_t>(line.size())) &&
         WriteHandleFully(kStandardOutput, "\r\n", 2);
}

}  // namespace quorveln
