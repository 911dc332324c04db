/*
 * Sends the line and its end as one string, repeating WriteFile for whatever a call leaves over.
 */
#include <windows.h>

#include <string>

#include "platform/standard_output.h"

namespace quorveln {

bool WriteOutputLine(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  // A process without a standard output gets a null handle, not INVALID_HANDLE_VALUE.
  if (out == INVALID_HANDLE_VALUE || out == nullptr) return false;
  size_t written = 0;
  while (written < text.size()) {
    DWORD moved = 0;
    if (!WriteFile(out, text.data() + written, static_cast<DWORD>(text.size() - written), &moved,
                   nullptr) ||
        moved == 0) {
      return false;
    }
    written += moved;
  }
  return true;
}

}  // namespace quorveln
