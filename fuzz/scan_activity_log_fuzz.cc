// The activity-log scan on any bytes: ScanActivityLog gives no failure while the log can be
// read, and it adds one to the count exactly when the last marker line of the log's text, read
// line by line by the text-file rules, is the new-user marker; the count starts at 7, or at the
// top, which it keeps. The block scan under it gives the same answer with blocks of any size, so
// that small inputs cross as many block boundaries as a log of gigabytes does.
//
// Input: one byte for the starting count (bit 0) and the block size (the rest, plus 1), then
// the log.

#include <stdlib.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/dos_error.h"
#include "tally/activity_log_scan.h"
#include "tally/new_user_tally.h"
#include "testing/fake_dos.h"
#include "text_rules_model.h"

namespace quorveln {

namespace {

constexpr const char* kActivityDir = "LOGS\\";

int Initialize(int* /*argc*/, char*** /*argv*/) {
  unsetenv("WCNODEID");  // node 001
  return 0;
}

int TestOneInput(const uint8_t* data, size_t size) {
  // The first byte, when there is one, chooses the starting count; the rest is the log.
  if (size == 0) return 0;
  uint16_t start = (data[0] & 1) != 0 ? 0xFFFF : 7;
  uint16_t block_size = static_cast<uint16_t>((data[0] >> 1) + 1);
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  FakeDos dos;
  dos.files[std::string(kActivityDir) + "ACTIVITY.001"] = bytes;
  uint16_t count = start;
  {
    ScopedFakeDos installed(dos);
    FuzzCheck(!ScanActivityLog(kActivityDir, NodeNumber(), &count).failed(), "the log is scanned");
  }
  bool last_new = ModelLastCallWasNew(bytes);
  uint16_t expected = start;
  if (last_new && start < 0xFFFF) ++expected;
  FuzzCheck(count == expected, "the count");

  bool new_user = !last_new;
  {
    ScopedFakeDos installed(dos);
    DosHandle handle = kNoHandle;
    FuzzCheck(!Dos().open("LOGS\\ACTIVITY.001", kAccessRead, &handle).failed(), "the log opens");
    FuzzCheck(!ScanLogForNewUser(handle, block_size, &new_user).failed(), "the block scan");
    FuzzCheck(!Dos().close(handle).failed(), "the log's close");
  }
  FuzzCheck(new_user == last_new, "the block scan's answer");
  FuzzCheck(dos.open_files.empty(), "the log is closed");
  return 0;
}

}  // namespace

}  // namespace quorveln

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return quorveln::Initialize(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quorveln::TestOneInput(data, size);
}
