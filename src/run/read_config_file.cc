#include "run/read_config_file.h"

#include "errors/report_fatal.h"
#include "platform/io_status.h"
#include "platform/text_file.h"
#include "run/run_state.h"

namespace {

template <int N>
void ReadValue(TextFile& file, ShortString<N>& value) {
  Assign(value, ReadText(file, N));
  SkipLine(file);
}

}  // namespace

void ReadConfigFile() {
  TextFile file;
  AssignText(file, kConfigFileName);
  OpenTextForReading(file);
  if (IoResult() != 0) ReportFatal("Configuration file not found.");

  // The status is tested once, after all six values: a failed read makes every later read
  // give nothing, and the failure is reported only then.
  ReadValue(file, g_run.bbs_name);
  ReadValue(file, g_run.period_name);
  ReadValue(file, g_run.host_config_dir);
  ReadValue(file, g_run.activity_dir);
  ReadValue(file, g_run.display_path1);
  ReadValue(file, g_run.display_path2);
  if (IoResult() != 0) ReportFatal("Invalid parameters specified in configuration file.");

  CloseText(file);
  CheckIo(file.name);
  UpperCase(g_run.display_path1);
  UpperCase(g_run.display_path2);
}
