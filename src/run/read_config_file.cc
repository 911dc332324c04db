#include "run/read_config_file.h"

#include "dosfile/text_file.h"

namespace {

// One line's value, cut at `capacity`, and the rest of the line skipped.
DosStatus ReadValue(TextFile& file, int capacity, std::string* value) {
  if (DosStatus read = ReadText(file, capacity, value); read.failed()) return read;
  return SkipLine(file);
}

}  // namespace

RunFailure ReadConfigFile(Configuration* config) {
  *config = Configuration{};
  TextFile file;
  AssignText(file, kConfigFileName);
  if (OpenTextForReading(file).failed()) return LoggedFailure("Configuration file not found.");
  std::string values[6];
  const int capacities[6] = {50, 15, 67, 67, 80, 80};
  for (int i = 0; i < 6; ++i) {
    if (ReadValue(file, capacities[i], &values[i]).failed()) {
      (void)CloseText(file);
      return LoggedFailure("Invalid parameters specified in configuration file.");
    }
  }
  if (DosStatus closed = CloseText(file); closed.failed())
    return RunTimeError(closed.code, file.name);
  Assign(config->bbs_name, values[0]);
  Assign(config->period_name, values[1]);
  Assign(config->host_config_dir, values[2]);
  Assign(config->activity_dir, values[3]);
  Assign(config->display_path1, UpperCased(values[4]));
  Assign(config->display_path2, UpperCased(values[5]));
  return Succeeded();
}
