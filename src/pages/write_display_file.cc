#include "pages/write_display_file.h"

#include "errors/report_fatal.h"
#include "platform/io_status.h"
#include "sharedfile/shared_text_file.h"

namespace {

void WriteLines(SharedTextFile& file, const DisplayLines& lines, int count,
                std::string_view failure) {
  for (int i = 1; i <= count; ++i) {
    WriteLine(file, lines.line[i].view());
    if (IoResult() != 0) ReportFatal(failure);
  }
}

}  // namespace

void WriteDisplayFile1(const ShortString<80>& display_path1, const DisplayLines& lines) {
  SharedTextFile file;
  AssignShared(file, display_path1.view());
  OpenRewrite(file);
  if (IoResult() != 0) {
    ReportFatal("Can't create display file specified in configuration file.");
  }
  WriteLines(file, lines, kTotalsPageLines, "Could not create display file.");
  Close(file);
  CheckIo(display_path1.view());
}

void WriteDisplayFile2(const ShortString<80>& display_path1, const ShortString<80>& display_path2,
                       const DisplayLines& lines) {
  SharedTextFile file;
  AssignShared(file, display_path2.view());
  // The stored paths were upper-cased when read, so this byte comparison ignores letter case
  // and nothing else: two spellings of one file are two files here.
  if (Equal(display_path1, display_path2)) {
    OpenAppend(file);
    if (IoResult() != 0) {
      ReportFatal("Can't append display file specified in configuration file.");
    }
  } else {
    OpenRewrite(file);
    CheckIo(display_path2.view());
  }
  WriteLines(file, lines, kPeriodPageLines, "Error writing Temp Stats.");
  Close(file);
  CheckIo(display_path2.view());
}
