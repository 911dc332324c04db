#include "input/color_file.h"

#include "errors/report_fatal.h"
#include "platform/io_status.h"
#include "platform/text_file.h"

void ReadColorFile(ColorSlots& slots) {
  TextFile file;
  AssignText(file, kColorFileName);
  OpenTextForReading(file);
  if (IoResult() != 0) return;

  char* const slots_in_file_order[] = {
      &slots.back_color,  &slots.frame_color, &slots.title_color,    &slots.heading_color,
      &slots.scale_color, &slots.bar_color,   &slots.bar_text_color,
  };
  for (char* slot : slots_in_file_order) {
    *slot = static_cast<char>(ReadChar(file));
    SkipLine(file);
  }
  // One test for all fourteen steps: once a step fails, the later ones do nothing.
  if (IoResult() != 0) ReportFatal("Invalid parameters specified in QUORVELN.CLR.");
  CloseText(file);
  CheckIo(kColorFileName);
}
