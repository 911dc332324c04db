#include "pages/write_display_file.h"

#include "dosfile/shared_text_file.h"

namespace quorveln {

namespace {

// Writes lines 1 to `count`. The first line that cannot be written becomes the logged
// `failure`, and nothing more is written; the file closes itself.
RunFailure WriteLines(SharedTextFile& file, const DisplayLines& lines, int count,
                      const LogMessage& failure) {
  for (int i = 1; i <= count; ++i) {
    if (WriteLine(file, lines.line[i].view()).failed()) return LoggedFailure(failure);
  }
  return Succeeded();
}

}  // namespace

RunFailure WriteDisplayFile1(const ShortString<80>& display_path1, const DisplayLines& lines) {
  SharedTextFile file;
  AssignShared(file, display_path1.view());
  if (CreateSharedText(file).failed()) {
    return LoggedFailure(kDisplayFile1NotCreated);
  }
  RunFailure written = WriteLines(file, lines, kTotalsPageLines, kDisplayFile1NotWritten);
  if (written.failed()) return written;
  return RunTimeErrorUnless0(CloseShared(file).code, display_path1.view());
}

RunFailure WriteDisplayFile2(const ShortString<80>& display_path1,
                             const ShortString<80>& display_path2, const DisplayLines& lines) {
  SharedTextFile file;
  AssignShared(file, display_path2.view());
  // The stored paths were upper-cased when read, so this byte comparison ignores letter case
  // and nothing else: two different spellings of one file count as two files here.
  if (Equal(display_path1, display_path2)) {
    if (OpenSharedForAppending(file).failed()) {
      return LoggedFailure(kDisplayFile2NotAppended);
    }
  } else if (DosStatus opened = CreateSharedText(file); opened.failed()) {
    return RunTimeError(opened.code, display_path2.view());
  }
  RunFailure written = WriteLines(file, lines, kPeriodPageLines, kDisplayFile2NotWritten);
  if (written.failed()) return written;
  return RunTimeErrorUnless0(CloseShared(file).code, display_path2.view());
}

}  // namespace quorveln
