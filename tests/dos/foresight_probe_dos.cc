// QVASK.EXE, a DOS test tool: QVASK F LIST tells for each name in the file LIST (one a line)
// what the check's foresight of the run's create answers, beside the DOS answers it may ask
// (an open for reading, a directory search, the attributes, the canonical name); QVASK C LIST
// does the run's create of each name and tells its answer. For lines of two names apart by a
// tab, QVASK S LIST tells whether the check takes them for one file (1) or two (0), and QVASK W
// LIST finds out: it creates the first, writes into it, reads the second and removes the first
// again ("-" where the first cannot be made). Each line on standard output is the line of LIST
// and the answers, separated by "|".

#include <string>
#include <string_view>

#include "common/decimal_text.h"
#include "dos_runtime/dos_interrupt.h"
#include "platform/dos_services.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"

namespace quorveln {
namespace {

constexpr uint16_t kListSize = 2048;
constexpr uint16_t kAnyEntry = 0x17;
constexpr size_t kCanonicalSize = 128;

std::string Code(uint16_t code) { return DecimalText(code); }

// The open for reading's answer, closed again at once.
uint16_t OpenAnswer(const char* name) {
  DosRegisters regs;
  regs.ax = 0x3D00;
  regs.dx = NearOffset(name);
  if (!CallDos(regs)) return regs.ax;
  regs.bx = regs.ax;
  regs.ax = 0x3E00;
  (void)CallDos(regs);
  return 0;
}

// The directory search's answer, and the attribute of what it found.
std::string SearchAnswer(const char* name) {
  uint8_t record[kSearchRecordSize] = {};
  uint16_t error = FindFirstEntry(name, kAnyEntry, record);
  return error != 0 ? Code(error) : "0 attr " + Code(record[0x15]);
}

std::string AttributeAnswer(const char* name) {
  DosRegisters regs;
  regs.ax = 0x4300;
  regs.dx = NearOffset(name);
  return CallDos(regs) ? "0 attr " + Code(regs.cx) : Code(regs.ax);
}

std::string CanonicalAnswer(const char* name) {
  char canonical[kCanonicalSize] = {};
  DosRegisters regs;
  regs.ax = 0x6000;
  regs.si = NearOffset(name);
  regs.di = NearOffset(canonical);
  return CallDos(regs) ? "0 " + std::string(canonical) : Code(regs.ax);
}

std::string Foreseen(const char* name) {
  FileIdentity id = IdentifyFile(name);
  return Code(ForeseeCreate(name)) + "|identity " + Code(id.error) +
         (id.exists ? " exists " : " ") + id.name + "|open " + Code(OpenAnswer(name)) + "|search " +
         SearchAnswer(name) + "|attributes " + AttributeAnswer(name) + "|canonical " +
         CanonicalAnswer(name);
}

std::string Created(const char* name) {
  DosHandle handle = kNoHandle;
  uint16_t error = Dos().create(name, 0, &handle).code;
  if (error == 0) (void)Dos().close(handle);
  return Code(error);
}

// The two names of a line, split at its tab; the second is empty where there is none.
const char* SecondName(char* line) {
  char* tab = line;
  while (*tab != '\0' && *tab != '\t') ++tab;
  if (*tab == '\0') return tab;
  *tab = '\0';
  return tab + 1;
}

std::string Same(char* line) {
  const char* second = SecondName(line);
  return SameFile(IdentifyFile(line), IdentifyFile(second)) ? "1" : "0";
}

std::string Written(char* line) {
  const char* second = SecondName(line);
  constexpr char kMark[] = "QVASK";
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  if (Dos().create(line, 0, &handle).failed()) return "-";
  bool written = !Dos().write(handle, kMark, sizeof kMark, &done).failed() && done == sizeof kMark;
  (void)Dos().close(handle);
  char read[sizeof kMark] = {};
  bool same = false;
  if (written && !Dos().open(second, kOpenReadCompat, &handle).failed()) {
    same = !Dos().read(handle, read, sizeof read, &done).failed() && done == sizeof read &&
           std::string_view(read, done) == std::string_view(kMark, sizeof kMark);
    (void)Dos().close(handle);
  }
  (void)Dos().remove(line);
  return written ? (same ? "1" : "0") : "-";
}

std::string Answer(char mode, char* line) {
  switch (mode) {
    case 'F':
      return Foreseen(line);
    case 'C':
      return Created(line);
    case 'S':
      return Same(line);
    default:
      return Written(line);
  }
}

int Ask(char mode, const char* list_name) {
  static char list[kListSize + 1];
  DosHandle handle = kNoHandle;
  uint16_t done = 0;
  if (Dos().open(list_name, kOpenReadCompat, &handle).failed() ||
      Dos().read(handle, list, kListSize, &done).failed()) {
    return 2;
  }
  (void)Dos().close(handle);
  list[done] = '\0';
  // The freestanding runtime has no strcspn: lines end at CR or LF, and empty ones are skipped.
  for (char* line = list; *line != '\0';) {
    char* end = line;
    while (*end != '\0' && *end != '\r' && *end != '\n') ++end;
    char* next = end;
    while (*next == '\r' || *next == '\n') ++next;
    *end = '\0';
    if (end != line) {
      std::string shown(line);
      if (!WriteOutputLine(shown + "|" + Answer(mode, line))) return 1;
    }
    line = next;
  }
  return 0;
}

}  // namespace
}  // namespace quorveln

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' ||
      std::string_view("FCSW").find(argv[1][0]) == std::string_view::npos) {
    quorveln::EndProgram(2);
  }
  quorveln::EndProgram(quorveln::Ask(argv[1][0], argv[2]));
}
