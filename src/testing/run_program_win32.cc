#include <windows.h>

#include <filesystem>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

// A process that ended by an exception rather than by exit has its NTSTATUS as exit code.
constexpr DWORD kFirstExceptionCode = 0xC0000000;

// Under a heavily loaded wine a start now and then fails before the program runs at all; such a
// start is tried again, a few times, and nothing else is.
constexpr int kStartAttempts = 3;

struct StartedRun {
  HANDLE process = nullptr;
  DWORD start_error = 0;  // GetLastError of the last failed start
  std::string out_path;
  std::string err_path;
};

std::wstring Wide(const std::string& narrow) { return std::filesystem::path(narrow).wstring(); }

// One argument as the C runtime's command-line parser gives it back: quoted when it holds a
// blank or a quote, with the backslashes before a quote doubled.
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

// The test's environment block with the run's changes: NAME=VALUE entries, each ended by a NUL,
// and one more NUL at the end.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::pair<std::wstring, std::wstring>> wide_changes;
  for (const auto& [name, value] : changes) wide_changes.emplace_back(Wide(name), Wide(value));
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    std::wstring_view text(entry);
    // Entries such as "=C:=C:\dir" start with "=": the name runs to the next "=" after it.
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

// `tag` keeps the output files of runs in the same directory apart.
StartedRun StartRun(const ProgramRun& run, const std::string& tag) {
  StartedRun started;
  started.out_path = run.directory + "/.stdout" + tag;
  started.err_path = run.directory + "/.stderr" + tag;
  HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = InheritableFile(Wide(started.out_path), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(Wide(started.err_path), GENERIC_WRITE, CREATE_ALWAYS);

  std::wstring program = Wide(run.program);
  std::wstring command_line = QuoteArgument(program);
  for (const std::string& argument : run.arguments) {
    command_line += L" " + QuoteArgument(Wide(argument));
  }
  std::wstring environment = EnvironmentBlock(run.environment);
  std::wstring directory = Wide(run.directory);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  for (int attempt = 0; attempt < kStartAttempts && started.process == nullptr; ++attempt) {
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT, environment.data(), directory.c_str(), &startup,
                       &info)) {
      CloseHandle(info.hThread);
      started.process = info.hProcess;
    } else {
      started.start_error = GetLastError();
    }
  }
  for (HANDLE handle : {in, out, err}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return started;
}

ProgramResult FinishRun(const StartedRun& started) {
  ProgramResult result;
  DWORD exception = 0;
  if (started.process != nullptr) {
    WaitForSingleObject(started.process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.process, &code);
    CloseHandle(started.process);
    // There are no signals: a crash shows as an exception code, and counts as no normal exit.
    result.exit_code = code >= kFirstExceptionCode ? -1 : static_cast<int>(code);
    if (result.exit_code == -1) exception = code;
  }
  result.standard_output = ReadWholeFile(started.out_path);
  result.standard_error = ReadWholeFile(started.err_path);
  // Said in the output, so that a test failing on the exit code shows why.
  if (exception != 0) {
    result.standard_error += "[ended by exception " + std::to_string(exception) + "]";
  }
  if (started.process == nullptr) {
    result.standard_error += "[not started: error " + std::to_string(started.start_error) + "]";
  }
  DeleteFileW(Wide(started.out_path).c_str());
  DeleteFileW(Wide(started.err_path).c_str());
  return result;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  return FinishRun(StartRun({program, arguments, directory, environment}, ""));
}

std::vector<ProgramResult> RunProgramsAtOnce(const std::vector<ProgramRun>& runs) {
  std::vector<StartedRun> started;
  for (size_t i = 0; i < runs.size(); ++i) {
    started.push_back(StartRun(runs[i], "-" + std::to_string(i)));
  }
  std::vector<ProgramResult> results;
  for (const StartedRun& run : started) results.push_back(FinishRun(run));
  return results;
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
