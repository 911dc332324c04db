// ReadConfigFile on any bytes: it gives no failure while the file can be read, and its six
// values are what the text-file rules give, cut at their capacities, the display paths in
// capitals.

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "input/read_config_file.h"
#include "platform/dos_error.h"
#include "testing/fake_dos.h"
#include "text_rules_model.h"

namespace quorveln {

namespace {

std::string UpperAsciiLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

int TestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  FakeDos dos;
  dos.files[std::string(kConfigFileName)] = bytes;
  Configuration config;
  {
    ScopedFakeDos installed(dos);
    FuzzCheck(!ReadConfigFile(&config).failed(), "the file is read");
  }

  TextModel model{bytes};
  std::string expected[6];
  const size_t capacities[6] = {50, 15, 67, 67, 80, 80};
  for (int i = 0; i < 6; ++i) expected[i] = ModelReadLine(model, capacities[i]);
  expected[4] = UpperAsciiLetters(expected[4]);
  expected[5] = UpperAsciiLetters(expected[5]);

  FuzzCheck(config.bbs_name.view() == expected[0], "board name");
  FuzzCheck(config.period_name.view() == expected[1], "period name");
  FuzzCheck(config.host_config_dir.view() == expected[2], "host configuration directory");
  FuzzCheck(config.activity_dir.view() == expected[3], "activity directory");
  FuzzCheck(config.display_path1.view() == expected[4], "display path 1");
  FuzzCheck(config.display_path2.view() == expected[5], "display path 2");
  FuzzCheck(dos.open_files.empty(), "the file is closed");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
