#include "input/color_file.h"

#include "dosfile/text_file.h"

namespace quorveln {

namespace {

// Reads the first character of each of the seven lines into the slots, in the file's order.
DosStatus ReadSlots(TextFile& file, ColorSlots* slots) {
  char* const slots_in_file_order[] = {
      &slots->back_color,  &slots->frame_color, &slots->title_color,    &slots->heading_color,
      &slots->scale_color, &slots->bar_color,   &slots->bar_text_color,
  };
  for (char* slot : slots_in_file_order) {
    uint8_t c = 0;
    if (DosStatus read = ReadChar(file, &c); read.failed()) return read;
    *slot = static_cast<char>(c);
    if (DosStatus skipped = SkipLine(file); skipped.failed()) return skipped;
  }
  return {};
}

}  // namespace

RunFailure ReadColorFile(ColorSlots* slots) {
  TextFile file;
  AssignText(file, kColorFileName);
  if (OpenTextForReading(file).failed()) return Succeeded();
  if (ReadSlots(file, slots).failed()) {
    return LoggedFailure(kColorFileInvalid);
  }
  return RunTimeErrorUnless0(CloseText(file).code, kColorFileName);
}

}  // namespace quorveln
