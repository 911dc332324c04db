// Standard output as a Windows console. The console draws the same escape sequences and UTF-8
// as a terminal does once virtual-terminal processing and the UTF-8 output code page are on.
// Both are console-wide settings shared with whoever started us, so they are switched on for
// each write and put back after it: the text stays drawn, and the console is left as we found
// it even when the run ends early.

#include <windows.h>

#include "platform/terminal.h"

namespace {

std::string* g_capture = nullptr;

bool IsConsole(HANDLE out) {
  DWORD mode = 0;
  return out != nullptr && out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) != 0;
}

bool WriteAll(HANDLE out, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool WriteConsoleBytes(HANDLE out, std::string_view bytes) {
  DWORD old_mode = 0;
  GetConsoleMode(out, &old_mode);
  UINT old_code_page = GetConsoleOutputCP();
  // A console older than virtual-terminal processing refuses the mode; it would show the
  // sequences as text, so it is not written to.
  if (!SetConsoleMode(out,
                      old_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  SetConsoleOutputCP(CP_UTF8);
  bool written = WriteAll(out, bytes);
  SetConsoleOutputCP(old_code_page);
  SetConsoleMode(out, old_mode);
  return written;
}

}  // namespace

bool StdoutIsTerminal() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

bool WriteTerminal(std::string_view bytes) {
  if (g_capture != nullptr) {
    g_capture->append(bytes);
    return true;
  }
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  if (IsConsole(out)) return WriteConsoleBytes(out, bytes);
  return WriteAll(out, bytes);
}

void SetTerminalCapture(std::string* capture) { g_capture = capture; }
