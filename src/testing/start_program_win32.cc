#include <windows.h>

#include <filesystem>

#include "testing/start_program.h"

namespace quorveln {

namespace {

// A process that ended by an exception rather than by exit has its NTSTATUS as its exit code.
constexpr DWORD kFirstExceptionCode = 0xC0000000;

// Under a heavily loaded wine, a start occasionally fails before the program runs at all. Only
// such a start is retried, a few times.
constexpr int kStartAttempts = 3;

std::wstring Wide(const std::string& narrow) { return std::filesystem::path(narrow).wstring(); }

// An argument is what a sysop types or pastes: UTF-8 text (an em dash) reaches the program as the
// console would pass it. Bytes that are not UTF-8 go as Wide turns them.
std::wstring WideArgument(const std::string& argument) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, argument.data(),
                                 static_cast<int>(argument.size()), nullptr, 0);
  if (size <= 0) return Wide(argument);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, argument.data(),
                      static_cast<int>(argument.size()), wide.data(), size);
  return wide;
}

// Quotes one argument so that the C runtime's command-line parser returns it unchanged: quoted
// if it contains a blank or a quote, with the backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Returns the test's environment block with the run's changes: NAME=VALUE entries, each ending
// with a NUL, and one more NUL at the end.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::pair<std::wstring, std::wstring>> wide_changes;
  for (const auto& [name, value] : changes) wide_changes.emplace_back(Wide(name), Wide(value));
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring_view text(entry);
    // Entries such as "=C:=C:\dir" start with "=", so the name runs to the next "=" after it.
    std::wstring_view name = text.substr(0, text.find(L'=', 1));
    bool changed = false;
    for (const auto& change : wide_changes) changed = changed || SameName(change.first, name);
    if (!changed) block.append(text).push_back(L'\0');
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : wide_changes) {
    if (!value.empty()) block.append(name + L"=" + value).push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

StartedProgram StartProgram(const ProgramRun& run, const std::string& out_path,
                            const std::string& err_path) {
  StartedProgram started;
  HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = InheritableFile(Wide(out_path), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(Wide(err_path), GENERIC_WRITE, CREATE_ALWAYS);

  std::wstring program = Wide(run.program);
  std::wstring command_line = QuoteArgument(program);
  for (const std::string& argument : run.arguments) {
    command_line += L" " + QuoteArgument(WideArgument(argument));
  }
  std::wstring environment = EnvironmentBlock(run.environment);
  std::wstring directory = Wide(run.directory);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  for (int attempt = 0; attempt < kStartAttempts && started.process == 0; ++attempt) {
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), directory.c_str(), &startup,
                       &info)) {
      CloseHandle(info.hThread);
      started.process = reinterpret_cast<intptr_t>(info.hProcess);
    } else {
      started.start_error = GetLastError();
    }
  }
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return started;
}

std::string WaitForProgram(const StartedProgram& started, ProgramResult* result) {
  if (started.process == 0)
    return "[not started: error " + std::to_string(started.start_error) + "]";
  HANDLE process = reinterpret_cast<HANDLE>(started.process);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  // There are no signals: a crash shows up as an exception code and does not count as a normal
  // exit.
  if (code >= kFirstExceptionCode) return "[ended by exception " + std::to_string(code) + "]";
  result->exit_code = static_cast<int>(code);
  return "";
}

std::string TestBinaryPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path).string();
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace quorveln
