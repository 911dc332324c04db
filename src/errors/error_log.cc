#include "errors/error_log.h"

#include <cstring>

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

// A line of the entry, built in place: a short text, so a long message loses its end.
using LogLine = ShortString<kMaxShortString>;

// The message's line.
LogLine MessageLine(std::string_view message) {
  LogLine line;
  Append(line, kMessagePrefix);
  Append(line, message);
  return line;
}

DosStatus WriteLines(TextFile& log, std::string_view stamp, std::string_view message) {
  if (DosStatus line = WriteLogLine(log, stamp); line.failed()) return line;
  if (DosStatus line = WriteLogLine(log, MessageLine(message).view()); line.failed()) return line;
  LogLine rule;
  std::memset(rule.bytes, '-', kRuleWidth);
  rule.length = kRuleWidth;
  return WriteLogLine(log, rule.view());
}

// Adds `value` in decimal, with a "0" in front if it is one digit long.
void AppendTwoDigits(LogLine& line, uint16_t value) {
  char chars[kMostDecimalChars];
  std::string_view digits = DecimalDigits(value, chars);
  if (digits.size() == 1) Append(line, "0"sv);
  Append(line, digits);
}

void AppendDecimal(LogLine& line, uint16_t value) {
  char chars[kMostDecimalChars];
  Append(line, DecimalDigits(value, chars));
}

void AppendDateStamp(LogLine& line) {
  CalendarDate date = GetDate();
  char chars[kMostDecimalChars];
  std::string_view year = DecimalDigits(date.year, chars);
  Append(line, kDayNames[date.day_of_week % 7]);
  Append(line, "  "sv);
  AppendDecimal(line, date.month);
  Append(line, "/"sv);
  AppendDecimal(line, date.day);
  Append(line, "/"sv);
  Append(line,
         year.size() >= 4 ? year.substr(2, 2) : year.substr(year.size() > 2 ? 2 : year.size()));
}

void AppendTimeStamp(LogLine& line) {
  ClockTime time = GetTime();
  AppendTwoDigits(line, time.hour);
  Append(line, ":"sv);
  AppendTwoDigits(line, time.minute);
  Append(line, ":"sv);
  AppendTwoDigits(line, time.second);
}

DosStatus WriteEntry(TextFile& log, std::string_view stamp, std::string_view message) {
  if (DosStatus opened = OpenLog(log); opened.failed()) return opened;
  if (DosStatus written = WriteLines(log, stamp, message); written.failed()) return written;
  return CloseText(log);
}

}  // namespace

std::string LoggedMessage(std::string_view message) {
  return Concat({kMessagePrefix, message}).substr(kMessagePrefix.size());
}

std::string TwoDigits(uint16_t value) {
  LogLine line;
  AppendTwoDigits(line, value);
  return std::string(line.view());
}

std::string DateStamp() {
  LogLine line;
  AppendDateStamp(line);
  return std::string(line.view());
}

std::string TimeStamp() {
  LogLine line;
  AppendTimeStamp(line);
  return std::string(line.view());
}

RunFailure WriteErrorLogEntry(std::string_view message, HeldLock* lock) {
  // The stamp is the time of the failure, not the time the lock became free.
  LogLine stamp;
  AppendDateStamp(stamp);
  Append(stamp, " - "sv);
  AppendTimeStamp(stamp);
  // Nodes that fail at the same moment would each find the log's end, or find no log and create
  // one, and overwrite each other's entries. So the entry is written under a separate lock (not
  // the host's lock, which the failing run may be holding). If that lock cannot be taken, the
  // entry is still written, without the lock.
  (void)LockFile(kErrorLogLockName, lock);
  TextFile log;
  AssignText(log, kErrorLogName);
  return RunTimeErrorUnless0(WriteEntry(log, stamp.view(), message).code, kErrorLogName);
}

RunFailure EndWithLogEntry(const RunFailure& failure, HeldLock* lock) {
  if (failure.kind != FailureKind::kLogged) return failure;
  RunFailure written = WriteErrorLogEntry(failure.message(), lock);
  return written.failed() ? written : failure;
}

}  // namespace quorveln
