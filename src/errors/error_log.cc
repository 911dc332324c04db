#include "errors/error_log.h"

#include "common/decimal_text.h"
#include "common/short_string.h"
#include "dosfile/lock_file.h"
#include "dosfile/text_file.h"
#include "platform/clock.h"

namespace quorveln {

namespace {

constexpr std::string_view kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

constexpr std::string_view kMessagePrefix = "     * ";
constexpr int kRuleWidth = 80;

DosStatus WriteLogLine(TextFile& log, std::string_view text) {
  if (DosStatus written = WriteText(log, text); written.failed()) return written;
  return WriteLineEnd(log);
}

// Opens the log for appending, or creates it if there is none. Only a log that is really
// missing is created. A log that exists but cannot be read is still appended to, so that its
// entries are never lost under a new, empty log; the same goes for one whose test close failed.
DosStatus OpenLog(TextFile& log) {
  DosStatus tried = OpenTextForReading(log);
  if (tried.code == kDosFileNotFound) return CreateText(log);
  if (!tried.failed()) (void)CloseText(log);
  return OpenTextForAppending(log);
}

// The message's line: a short text, so a long message loses its end.
std::string MessageLine(std::string_view message) { return Concat({kMessagePrefix, message}); }

DosStatus WriteLines(TextFile& log, std::string_view stamp, std::string_view message) {
  if (DosStatus line = WriteLogLine(log, stamp); line.failed()) return line;
  if (DosStatus line = WriteLogLine(log, MessageLine(message)); line.failed()) return line;
  return WriteLogLine(log, std::string(kRuleWidth, '-'));
}

DosStatus WriteEntry(TextFile& log, std::string_view stamp, std::string_view message) {
  if (DosStatus opened = OpenLog(log); opened.failed()) return opened;
  if (DosStatus written = WriteLines(log, stamp, message); written.failed()) return written;
  return CloseText(log);
}

}  // namespace

std::string LoggedMessage(std::string_view message) {
  return MessageLine(message).substr(kMessagePrefix.size());
}

std::string TwoDigits(uint16_t value) {
  std::string text = DecimalText(value);
  if (text.size() == 1) text.insert(0, "0");
  return text;
}

std::string DateStamp() {
  CalendarDate date = GetDate();
  std::string year = DecimalText(date.year);
  std::string short_year =
      year.size() >= 4 ? year.substr(2, 2) : year.substr(year.size() > 2 ? 2 : year.size());
  return Concat({kDayNames[date.day_of_week % 7], "  ", DecimalText(date.month), "/",
                 DecimalText(date.day), "/", short_year});
}

std::string TimeStamp() {
  ClockTime time = GetTime();
  return Concat({TwoDigits(time.hour), ":", TwoDigits(time.minute), ":", TwoDigits(time.second)});
}

RunFailure WriteErrorLogEntry(std::string_view message, HeldLock* lock) {
  // The stamp is the time of the failure, not the time the lock became free.
  std::string stamp = Concat({DateStamp(), " - ", TimeStamp()});
  // Nodes that fail at the same moment would each find the log's end, or find no log and create
  // one, and overwrite each other's entries. So the entry is written under a separate lock (not
  // the host's lock, which the failing run may be holding). If that lock cannot be taken, the
  // entry is still written, without the lock.
  (void)LockFile(kErrorLogLockName, lock);
  TextFile log;
  AssignText(log, kErrorLogName);
  return RunTimeErrorUnless0(WriteEntry(log, stamp, message).code, kErrorLogName);
}

RunFailure EndWithLogEntry(const RunFailure& failure, HeldLock* lock) {
  if (failure.kind != FailureKind::kLogged) return failure;
  RunFailure written = WriteErrorLogEntry(failure.message(), lock);
  return written.failed() ? written : failure;
}

}  // namespace quorveln
