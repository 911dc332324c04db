// ReadColorFile on any bytes: it gives no failure while the file can be read, the seven slots
// take the first character of each line by the text-file rules (carriage return for an empty
// line, Ctrl-Z past the end), and the line-end code never comes from the file.

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "input/color_file.h"
#include "platform/dos_error.h"
#include "testing/fake_dos.h"
#include "text_rules_model.h"

namespace quorveln {

namespace {

int TestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FakeDos dos;
  dos.files[std::string(kColorFileName)] = bytes;
  ColorSlots slots = DefaultColorSlots();
  {
    ScopedFakeDos installed(dos);
    FuzzCheck(!ReadColorFile(&slots).failed(), "the colour file is read");
  }

  TextModel model{bytes};
  char expected[7];
  for (char& slot : expected) {
    slot = ModelReadChar(model);
    ModelSkipLine(model);
  }
  const char got[7] = {slots.back_color,    slots.frame_color, slots.title_color,
                       slots.heading_color, slots.scale_color, slots.bar_color,
                       slots.bar_text_color};
  for (int i = 0; i < 7; ++i) FuzzCheck(got[i] == expected[i], "a colour slot");
  FuzzCheck(slots.line_end_code.view() == "@03@", "the line-end code");
  FuzzCheck(dos.open_files.empty(), "the file is closed");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
