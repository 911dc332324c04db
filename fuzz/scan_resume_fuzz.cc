// The resume record on any bytes. A run on the first part of a log leaves its record; the record
// is damaged at a chosen byte or not, or replaced by the input's own bytes; the log grows to its
// whole length; the next run's count is then what a whole scan of the log gives, whatever the
// record held, and no file is left open.
//
// Input: one byte for where the log is cut for the first run (a fraction of 255), one for the
// record's byte to change (0: none; 255: the record is the next 128 input bytes instead), one
// for the change, then the log.

#include <stdlib.h>

#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "tally/activity_log_scan.h"
#include "tally/new_user_tally.h"
#include "tally/scan_resume.h"
#include "testing/fake_dos.h"
#include "text_rules_model.h"

namespace quorveln {

namespace {

const std::string kLogName = "ACTIVITY.001";
const std::string kResumeName(kScanResumeFileName);

int Initialize(int* /*argc*/, char*** /*argv*/) {
  unsetenv("WCNODEID");  // node 001
  return 0;
}

int TestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t cut_fraction = data[0];
  uint8_t damaged_byte = data[1];
  uint8_t change = data[2];
  std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  std::string forged;
  if (damaged_byte == 255) {
    forged = rest.substr(0, kScanResumeRecordSize);
    rest.erase(0, forged.size());
  }
  const std::string& log = rest;

  FakeDos dos;
  ScopedFakeDos installed(dos);
  dos.files[kLogName] = log.substr(0, log.size() * cut_fraction / 255);
  uint16_t count = 0;
  ScanResume resume;
  FuzzCheck(!ScanActivityLog("", NodeNumber(), &count, &resume).failed(),
            "the first part is scanned");
  SaveScanResume(resume);
  if (damaged_byte == 255) {
    dos.files[kResumeName] = forged;
  } else if (damaged_byte != 0 && dos.files.count(kResumeName) != 0) {
    std::string& record = dos.files[kResumeName];
    record[(damaged_byte - 1u) % record.size()] ^= static_cast<char>(change | 1);
  }

  dos.files[kLogName] = log;
  count = 0;
  FuzzCheck(!ScanActivityLog("", NodeNumber(), &count, &resume).failed(),
            "the whole log is scanned");
  FuzzCheck(count == (ModelLastCallWasNew(log) ? 1 : 0), "the count of a whole scan");
  FuzzCheck(dos.open_files.empty(), "every file is closed");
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
