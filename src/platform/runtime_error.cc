/*
 * Turns a status into words, builds the error line, writes it and ends the program, in that order
 * because EndProgram does not return. Status 2 for A.DAT gives "quorveln: run-time error 2: file
 * not found (A.DAT)".
 */
#include "platform/runtime_error.h"

#include "platform/program_end.h"

std::string DescribeStatus(uint16_t status) {
  switch (status) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 29:
      return "write fault";
    case 30:
      return "read fault";
    case 32:
      return "sharing violation";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 102:
      return "file not assigned";
    case 103:
      return "file not open";
    case 104:
      return "file not open for input";
    case 105:
      return "file not open for output";
    // The line still carries the number, so an unlisted status can be told apart.
    default:
      return "I/O error";
  }
}

void RunTimeIoError(uint16_t status, std::string_view file) {
  // Without a NUL, find gives npos and substr keeps the whole name.
  std::string line =
      "quorveln: run-time error " + std::to_string(status) + ": " + DescribeStatus(status) + " (";
  // The name as a C string would show it: up to a NUL that the configuration may hold.
  line += file.substr(0, file.find('\0'));
  line += ")";
  WriteErrorLine(line);
  EndProgram(status);
}
