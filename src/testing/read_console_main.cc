// Runs a program in this console and then writes out the console's screen buffer, for the
// tests that check what a run drew:
//
//     quorveln_read_console OUTPUT PROGRAM
//
// The whole screen buffer is first filled with '#' in yellow on red (4E), which no run draws, so
// that any cell PROGRAM did not touch stands out. PROGRAM then runs with no arguments, in the
// current directory, with this process's standard handles, so it draws on the same console.
// Afterwards OUTPUT holds, in UTF-8 with LF line ends:
//
//     exit N                  PROGRAM's exit code
//     cursor C R              the column and row of the console's cursor after PROGRAM
//     25 lines of 80 glyphs   the characters of rows 1 to 25
//     25 lines of 160 hex     the attribute of each cell, two digits (background, foreground)
//
// counted from 1 from the top left of the console's window as it was before PROGRAM started,
// which is where PROGRAM draws its (1, 1). Exits with 0 if OUTPUT was written, otherwise with 2 and
// the reason on standard error.

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorveln {

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr WORD kMarkAttribute = 0x4E;

int Fail(const char* what) {
  std::fprintf(stderr, "quorveln_read_console: %s (error %lu)\n", what,
               static_cast<unsigned long>(GetLastError()));
  return 2;
}

std::string Utf8(const wchar_t* text, int size) {
  int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

bool FillWithMarks(HANDLE console, COORD size) {
  DWORD cells = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
  DWORD done = 0;
  return FillConsoleOutputCharacterW(console, L'#', cells, COORD{0, 0}, &done) != 0 &&
         FillConsoleOutputAttribute(console, kMarkAttribute, cells, COORD{0, 0}, &done) != 0;
}

bool RunProgram(const std::wstring& program, DWORD* exit_code) {
  std::wstring command_line = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  WaitForSingleObject(info.hProcess, INFINITE);
  bool known = GetExitCodeProcess(info.hProcess, exit_code) != 0;
  CloseHandle(info.hProcess);
  return known;
}

std::string DescribeScreen(const CHAR_INFO (&cells)[kRows][kColumns]) {
  std::string text;
  for (const auto& row : cells) {
    wchar_t glyphs[kColumns];
    for (int column = 0; column < kColumns; ++column) glyphs[column] = row[column].Char.UnicodeChar;
    text += Utf8(glyphs, kColumns) + "\n";
  }
  for (const auto& row : cells) {
    for (const CHAR_INFO& cell : row) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(cell.Attributes & 0xFF));
      text += hex;
    }
    text += "\n";
  }
  return text;
}

}  // namespace

}  // namespace quorveln

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorveln_read_console OUTPUT PROGRAM\n");
    return 2;
  }
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(console, &info) == 0)
    return quorveln::Fail("standard output is no console");
  if (!quorveln::FillWithMarks(console, info.dwSize))
    return quorveln::Fail("cannot fill the console");
  DWORD exit_code = 0;
  if (!quorveln::RunProgram(std::filesystem::path(argv[2]).wstring(), &exit_code)) {
    return quorveln::Fail("cannot run the program");
  }
  static CHAR_INFO cells[quorveln::kRows][quorveln::kColumns];
  SMALL_RECT region = {info.srWindow.Left, info.srWindow.Top,
                       static_cast<SHORT>(info.srWindow.Left + quorveln::kColumns - 1),
                       static_cast<SHORT>(info.srWindow.Top + quorveln::kRows - 1)};
  if (ReadConsoleOutputW(console, &cells[0][0], COORD{quorveln::kColumns, quorveln::kRows},
                         COORD{0, 0}, &region) == 0 ||
      region.Right - region.Left + 1 != quorveln::kColumns ||
      region.Bottom - region.Top + 1 != quorveln::kRows) {
    return quorveln::Fail("cannot read 80 by 25 cells of the console");
  }
  CONSOLE_SCREEN_BUFFER_INFO after;
  if (GetConsoleScreenBufferInfo(console, &after) == 0) {
    return quorveln::Fail("cannot read the console's cursor");
  }
  std::string text = "exit " + std::to_string(exit_code) + "\ncursor " +
                     std::to_string(after.dwCursorPosition.X - info.srWindow.Left + 1) + " " +
                     std::to_string(after.dwCursorPosition.Y - info.srWindow.Top + 1) + "\n" +
                     quorveln::DescribeScreen(cells);
  FILE* output = std::fopen(argv[1], "wb");
  if (output == nullptr) return quorveln::Fail("cannot create the output file");
  bool written = std::fwrite(text.data(), 1, text.size(), output) == text.size();
  if (std::fclose(output) != 0 || !written) return quorveln::Fail("cannot write the output file");
  return 0;
}
