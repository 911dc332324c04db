/*
 * Reads the six configuration lines into fixed-capacity fields and hands back single values by
 * line index. ReadConfigFile clears its outputs, opens the file and calls ReadValue once per row
 * of kConfigFields, which sets the capacity and the upper-casing. The values gather in a local
 * array and reach the configuration only after the file has closed without error.
 */
#include "input/read_config_file.h"

#include "dosfile/text_file.h"

namespace quorveln {

namespace {

// Reads one line's value, cut at `capacity`, and skips the rest of the line. With `line`, also
// returns the line as the file holds it, up to kConfigLineKept characters.
DosStatus ReadValue(TextFile& file, int capacity, std::string* value, std::string* line) {
  if (DosStatus read = ReadText(file, capacity, value); read.failed()) return read;
  if (line != nullptr) {
    std::string rest;
    // The second read goes on where the first stopped: a 60-character board name gives a value of
    // 50 and a rest of 10. No capacity exceeds 80, so the room is at least 944.
    int room = kConfigLineKept - static_cast<int>(value->size());
    if (DosStatus read = ReadText(file, room, &rest); read.failed()) return read;
    *line = *value;
    line->append(rest);
  }
  return SkipLine(file);
}

}  // namespace

std::string_view ConfigValue(const Configuration& config, ConfigLine line) {
  switch (line) {
    case kBoardNameLine:
      return config.bbs_name.view();
    case kPeriodNameLine:
      return config.period_name.view();
    case kHostConfigDirLine:
      return config.host_config_dir.view();
    case kActivityDirLine:
      return config.activity_dir.view();
    case kDisplayPath1Line:
      return config.display_path1.view();
    case kDisplayPath2Line:
    case kConfigLines:
      break;
  }
  return config.display_path2.view();
}

RunFailure ReadConfigFile(Configuration* config, ConfigFileLines* lines) {
  *config = Configuration{};
  if (lines != nullptr) *lines = ConfigFileLines{};
  TextFile file;
  AssignText(file, kConfigFileName);
  if (OpenTextForReading(file).failed()) return LoggedFailure(kConfigFileNotFound);
  std::string values[kConfigLines];
  for (int i = 0; i < kConfigLines; ++i) {
    std::string* line = lines == nullptr ? nullptr : &lines->text[i];
    if (ReadValue(file, kConfigFields[i].capacity, &values[i], line).failed()) {
      return LoggedFailure(kConfigFileInvalid);
    }
    // ReadValue has already copied the line, so the kept line retains the file's own case.
    if (kConfigFields[i].upper_cased) UpperCaseInPlace(values[i].data(), values[i].size());
  }
  if (DosStatus closed = CloseText(file); closed.failed())
    return RunTimeError(closed.code, file.name);
  // A failure above returns with the configuration still empty, though `lines` may hold what was
  // read before it.
  Assign(config->bbs_name, values[kBoardNameLine]);
  Assign(config->period_name, values[kPeriodNameLine]);
  Assign(config->host_config_dir, values[kHostConfigDirLine]);
  Assign(config->activity_dir, values[kActivityDirLine]);
  Assign(config->display_path1, values[kDisplayPath1Line]);
  Assign(config->display_path2, values[kDisplayPath2Line]);
  return Succeeded();
}

}  // namespace quorveln
