// QVFORE.EXE, a DOS test tool: the run's own sequence and its failure path over the check's
// foreseeing table, in the current directory, as the check runs them on the other systems. It
// writes what the run would do, for a test to hold against what a real run then does on a copy
// of the same host:
//   exit N                 the exit code the run would end with
//   entry TEXT             the message line of the error-log entry the run would add, if any
//   FATE SIZE NAME         each file the run would make, rewrite or remove, by the name the run
//                          first reached it with (FATE: made, rewritten, removed)

#include <memory>
#include <string>
#include <string_view>

#include "check/foreseeing_calls.h"
#include "check/run_seen.h"
#include "common/decimal_text.h"
#include "errors/error_log.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"
#include "run/run_sequence.h"

namespace quorveln {
namespace {

constexpr std::string_view kFateWords[] = {"", "rewritten", "removed", "made", ""};

// The message line of the last entry the run adds to the error log, as it writes it.
std::string WrittenEntry(const ForeseeingCalls& foreseeing) {
  constexpr std::string_view kMessageStart = "\r\n     * ";
  const ForeseenFile* log = FileReachedBy(foreseeing, kErrorLogName);
  size_t at = log == nullptr ? std::string::npos : log->bytes.rfind(kMessageStart);
  if (at == std::string::npos) return std::string();
  at += kMessageStart.size();
  return log->bytes.substr(at, log->bytes.find("\r\n", at) - at);
}

int ShowForeseenRun() {
  auto seen = std::make_unique<RunSeen>();
  ForeseeRun(MakeBulletinsUnseen, seen.get());
  const RunFailure& end = seen->end;
  int exit_code = end.kind == FailureKind::kRunTimeError ? end.status : 0;
  bool written = WriteOutputLine("exit " + DecimalText(exit_code));
  if (end.kind == FailureKind::kLogged) {
    written = WriteOutputLine("entry " + WrittenEntry(seen->foreseeing)) && written;
  }
  for (const ForeseenFile& file : seen->foreseeing.files) {
    std::string_view fate = kFateWords[static_cast<int>(file.fate)];
    if (fate.empty()) continue;
    std::string line(fate);
    line += ' ';
    line += DecimalText(static_cast<int64_t>(SizeAtEnd(file)));
    line += ' ';
    line += file.dos_name;
    written = WriteOutputLine(line) && written;
  }
  return written ? 0 : 1;
}

}  // namespace
}  // namespace quorveln

int main(int, char**) { quorveln::EndProgram(quorveln::ShowForeseenRun()); }
