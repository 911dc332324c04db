/*
 * Reads the configuration file by position: the order of the lines alone decides which value each
 * one becomes. ReadValue takes one line at a time, and ReadConfigFile stores the results once all
 * six are read and the file is closed.
 */
#include "run/read_config_file.h"

#include "dosfile/text_file.h"

namespace {

// One line's value, cut at `capacity`, and the rest of the line skipped; with `line`, the line
// as the file holds it, up to kConfigLineKept characters.
DosStatus ReadValue(TextFile& file, int capacity, std::string* value, std::string* line) {
  if (DosStatus read = ReadText(file, capacity, value); read.failed()) return read;
  if (line != nullptr) {
    std::string rest;
    // A full 50-character board name leaves room for 1024 - 50 = 974 more characters.
    int room = kConfigLineKept - static_cast<int>(value->size());
    if (DosStatus read = ReadText(file, room, &rest); read.failed()) return read;
    *line = *value + rest;
  }
  // Without this skip, the tail of an overlong line would be read as the next value.
  return SkipLine(file);
}

}  // namespace

RunFailure ReadConfigFile(Configuration* config, ConfigFileLines* lines) {
  *config = Configuration{};
  if (lines != nullptr) *lines = ConfigFileLines{};
  TextFile file;
  AssignText(file, kConfigFileName);
  if (OpenTextForReading(file).failed()) return LoggedFailure("Configuration file not found.");
  std::string values[6];
  const int capacities[6] = {50, 15, 67, 67, 80, 80};
  for (int i = 0; i < 6; ++i) {
    std::string* line = lines == nullptr ? nullptr : &lines->text[i];
    if (ReadValue(file, capacities[i], &values[i], line).failed()) {
      return LoggedFailure("Invalid parameters specified in configuration file.");
    }
  }
  if (DosStatus closed = CloseText(file); closed.failed())
    return RunTimeError(closed.code, file.name);
  // Nothing is stored before this point, so after a failure `config` holds only its cleared
  // values.
  Assign(config->bbs_name, values[0]);
  Assign(config->period_name, values[1]);
  Assign(config->host_config_dir, values[2]);
  Assign(config->activity_dir, values[3]);
  Assign(config->display_path1, UpperCased(values[4]));
  Assign(config->display_path2, UpperCased(values[5]));
  return Succeeded();
}
