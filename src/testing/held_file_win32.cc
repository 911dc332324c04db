/*
 * Runs a holder process that keeps one file open for as long as a HeldFile lives. The constructors
 * differ in the mode word they hand to StartHolder, which connects the holder's standard streams
 * to two pipes and blocks until a report line arrives or the pipe ends. The other pipe carries no
 * data: closing our end of it tells the holder to let go.
 */
#include "testing/held_file.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

namespace quorveln {

namespace {

const std::wstring kHolder = std::filesystem::path(QUORVELN_HOLD_FILE_BINARY).wstring();

// Makes a pipe whose `child_end` the holder inherits and whose other end only we keep.
bool MakePipe(bool child_reads, HANDLE* child_end, HANDLE* our_end) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  *child_end = child_reads ? read_end : write_end;
  *our_end = child_reads ? write_end : read_end;
  // Both ends start out inheritable. If the holder got a copy of the write end of its own input,
  // it would never see that input end, and the destructor would wait forever.
  SetHandleInformation(*our_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Returns the holder's single report line without its line end, or an empty string if it ended
// without one.
std::string ReadReport(HANDLE from_holder) {
  std::string line;
  char c = 0;
  DWORD got = 0;
  while (ReadFile(from_holder, &c, 1, &got, nullptr) && got == 1 && c != '\n') line.push_back(c);
  return line;
}

void StartHolder(HeldFile& held, const std::string& mode, const std::string& name) {
  HANDLE child_in = nullptr;
  HANDLE child_out = nullptr;
  HANDLE our_out = nullptr;
  HANDLE our_in = nullptr;
  if (!MakePipe(true, &child_in, &our_out)) return;
  if (!MakePipe(false, &child_out, &our_in)) {
    CloseHandle(child_in);
    CloseHandle(our_out);
    return;
  }
  std::wstring command_line = L"\"" + kHolder + L"\" " + std::filesystem::path(mode).wstring() +
                              L" \"" + std::filesystem::path(name).wstring() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = child_out;
  PROCESS_INFORMATION info = {};
  if (CreateProcessW(kHolder.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &info)) {
    CloseHandle(info.hThread);
    held.process = info.hProcess;
  }
  // Once our copies are closed, a holder that dies without reporting breaks the pipe, which ends
  // ReadReport instead of leaving it blocked.
  CloseHandle(child_in);
  CloseHandle(child_out);
  held.input = our_out;
  unsigned error = 0;
  unsigned long read = 0;
  if (held.process != nullptr &&
      std::sscanf(ReadReport(our_in).c_str(), "open=%u read=%lu", &error, &read) == 2) {
    held.open_error = static_cast<uint16_t>(error);
    held.bytes_read = static_cast<uint32_t>(read);
  }
  CloseHandle(our_in);
}

}  // namespace

HeldFile::HeldFile(const std::string& name, uint8_t mode) {
  // Two digits and the terminator: mode 0x41 becomes "41", which the holder parses as hex.
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", mode);
  StartHolder(*this, hex, name);
}

HeldFile::HeldFile(const std::string& name) { StartHolder(*this, "create", name); }

HeldFile::HeldFile(const std::string& name, Locked) { StartHolder(*this, "lock", name); }

HeldFile::~HeldFile() {
  // This must precede the wait, because the holder runs until its input ends.
  if (input != nullptr) CloseHandle(input);
  if (process != nullptr) {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
  }
}

}  // namespace quorveln
