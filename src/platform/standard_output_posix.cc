/*
 * Joins the line and its end, then repeats write, which may take only part of the bytes.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/standard_output.h"

namespace quorveln {

bool WriteOutputLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + written, text.size() - written);
    // Interrupted before any byte moved: try again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace quorveln
