#include "errors/report_fatal.h"

#include "common/decimal_text.h"
#include "common/short_string.h"
#include "platform/clock.h"
#include "platform/io_status.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "sharedfile/lock_file.h"

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

namespace {

constexpr std::string_view kMessagePrefix = "     * ";
constexpr int kRuleWidth = 80;

void WriteLogLine(TextFile& log, std::string_view text) {
  WriteText(log, text);
  WriteLineEnd(log);
  CheckIo(log.name);
}

// Opens the log for appending, or creates it when there is none. Only a log that is truly
// missing is created: one that exists but cannot be read is appended to all the same, so that
// its entries are never lost under a new, empty log.
void OpenLog(TextFile& log) {
  OpenTextForReading(log);
  uint16_t status = IoResult();
  if (status == kStatusFileNotFound) {
    CreateText(log);
  } else {
    if (status == 0) CloseText(log);
    IoResult();
    OpenTextForAppending(log);
  }
  CheckIo(log.name);
}

}  // namespace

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

void ReportFatal(std::string_view message) {
  // Whatever failed before us has been dealt with; the log's own operations start clean.
  IoResult();
  std::string date = DateStamp();
  std::string time = TimeStamp();
  std::string text = Concat({kMessagePrefix, message});

  // Nodes that fail at the same moment would each find the log's end, or find no log and create
  // one, and write their entries over each other's. The entry is written under a lock of its own
  // (not the run's lock, which the failing run may be holding), held until the program ends.
  // A lock that cannot be had does not cost the entry: it is written unlocked.
  TryLockFile(kErrorLogLockName);
  TextFile log;
  AssignText(log, kErrorLogName);
  OpenLog(log);
  WriteLogLine(log, Concat({date, " - ", time}));
  WriteLogLine(log, text);
  WriteLogLine(log, std::string(kRuleWidth, '-'));
  CloseText(log);
  CheckIo(log.name);
  EndProgram(0);
}
