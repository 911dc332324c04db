#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"

namespace {

std::string* g_capture = nullptr;

}  // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool WriteTerminal(std::string_view bytes) {
  if (g_capture != nullptr) {
    g_capture->append(bytes);
    return true;
  }
  while (!bytes.empty()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void SetTerminalCapture(std::string* capture) { g_capture = capture; }
