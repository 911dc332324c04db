#include "platform/terminal.h"

namespace {
std::string* g_capture = nullptr;
}  // namespace

// Escape sequences are no way to draw on a DOS screen, so the console keeps to its in-memory
// screen here.
bool StdoutIsTerminal() { return false; }

bool WriteTerminal(std::string_view bytes) {
  if (g_capture != nullptr) g_capture->append(bytes);
  return true;
}

void SetTerminalCapture(std::string* capture) { g_capture = capture; }
