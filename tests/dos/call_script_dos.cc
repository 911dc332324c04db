// QVSCRIPT.EXE, a DOS test tool: QVSCRIPT N SCRIPT makes the DOS calls of the file SCRIPT
// through the native table, QVSCRIPT F SCRIPT through the check's foreseeing table over it, and
// each tells what every call answered, so that the two can be held against each other on two
// copies of one disk state. A line of SCRIPT is one call: its name (open, create, write,
// truncate, read, close, lock, rename, remove, describe), then, apart by tabs, the name it takes
// (rename's old name), the other (rename's new name, the bytes a write writes) and the open's
// mode in decimal. A write, truncate, read, lock or close uses the last handle opened. Standard
// output gets one line a call, its answer, once the script has ended: a script that fills the disk
// finds the room its own calls leave, not what the answers took.

#include <string>
#include <string_view>

#include "check/foreseeing_calls.h"
#include "common/decimal_text.h"
#include "platform/dos_services.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"

namespace quorveln {
namespace {

constexpr uint16_t kScriptSize = 4096;
constexpr uint16_t kReadSize = 64;
constexpr int kFields = 4;

// Splits `line` at its tabs into `fields`; those it lacks are empty.
void SplitFields(char* line, const char* fields[kFields]) {
  for (int i = 0; i < kFields; ++i) {
    fields[i] = line;
    while (*line != '\0' && *line != '\t') ++line;
    if (*line == '\t') *line++ = '\0';
  }
}

uint8_t ModeOf(const char* text) {
  uint8_t mode = 0;
  for (; *text >= '0' && *text <= '9'; ++text) mode = static_cast<uint8_t>(mode * 10 + *text - '0');
  return mode;
}

std::string Answer(const char* fields[kFields], DosHandle& handle) {
  std::string_view op = fields[0];
  const char* name = fields[1];
  const char* other = fields[2];
  uint16_t code = 0;
  std::string told;
  uint16_t done = 0;
  FilePosition at = 0;
  if (op == "open") {
    code = Dos().open(name, ModeOf(fields[3]), &handle).code;
  } else if (op == "create") {
    code = Dos().create(name, 0, &handle).code;
  } else if (op == "write") {
    uint16_t count = static_cast<uint16_t>(std::string_view(other).size());
    code = Dos().write(handle, other, count, &done).code;
    told = " wrote " + DecimalText(done);
  } else if (op == "truncate") {
    code = Dos().seek(handle, SeekOrigin::kStart, 1, &at).code;
    if (code == 0) code = Dos().write(handle, "", 0, &done).code;
  } else if (op == "read") {
    char buffer[kReadSize] = {};
    code = Dos().seek(handle, SeekOrigin::kStart, 0, &at).code;
    if (code == 0) code = Dos().read(handle, buffer, kReadSize, &done).code;
    told = " read \"" + std::string(buffer, done) + "\"";
  } else if (op == "close") {
    code = Dos().close(handle).code;
    handle = kNoHandle;
  } else if (op == "lock") {
    code = Dos().lock(handle).code;
  } else if (op == "rename") {
    code = Dos().rename(name, other).code;
  } else if (op == "remove") {
    code = Dos().remove(name).code;
  } else if (op == "describe") {
    DosPathReport report;
    code = Dos().describe(name, &report).code;
    told = " finding " + DecimalText(static_cast<int>(report.finding)) + " size " +
           DecimalText(static_cast<int64_t>(report.size)) +
           (report.is_directory ? " directory" : "");
  } else {
    return "unknown";
  }
  return DecimalText(code) + told;
}

// Runs the script's lines on the installed table and adds each answer to `told`; lines end at CR
// or LF, empty ones are skipped.
void RunScript(char* script, std::string& told) {
  DosHandle handle = kNoHandle;
  for (char* line = script; *line != '\0';) {
    char* end = line;
    while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
    char* next = end;
    while (*next == '\r' || *next == '\n') ++next;
    *end = '\0';
    if (end != line) {
      const char* fields[kFields];
      SplitFields(line, fields);
      if (!told.empty()) told += "\r\n";
      told += Answer(fields, handle);
    }
    line = next;
  }
  if (handle != kNoHandle) (void)Dos().close(handle);
}

int Run(bool foresee, const char* script_name) {
  static char script[kScriptSize + 1];
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  if (Dos().open(script_name, kOpenReadCompat, &handle).failed() ||
      Dos().read(handle, script, kScriptSize, &done).failed()) {
    return 2;
  }
  (void)Dos().close(handle);
  script[done] = '\0';
  std::string told;
  if (foresee) {
    ForeseeingCalls foreseeing;
    ScopedForeseeingCalls installed(foreseeing, NativeDosCalls());
    RunScript(script, told);
  } else {
    RunScript(script, told);
  }
  return WriteOutputLine(told) ? 0 : 1;
}

}  // namespace
}  // namespace quorveln

int main(int argc, char** argv) {
  if (argc != 3 || (argv[1][0] != 'N' && argv[1][0] != 'F')) quorveln::EndProgram(2);
  quorveln::EndProgram(quorveln::Run(argv[1][0] == 'F', argv[2]));
}
