/*
 * Checks that SetFileMode stores the expected open-mode byte for each sharing kind and leaves the
 * byte alone for an unknown one. Each case first plants a marker byte, so a skipped write can be
 * told from a wrong one.
 */
#include "sharedfile/set_file_mode.h"

#include <gtest/gtest.h>

#include "platform/file_mode.h"

namespace {

struct ModeCase {
  uint8_t kind;
  uint8_t expected;
};

class SetFileModeTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  // The mode byte outlives a test, so the default is put back for the next.
  void TearDown() override { SetFileModeByte(kDefaultFileMode); }
};

TEST_P(SetFileModeTest, StoresTheByteOfTheKind) {
  const ModeCase& c = GetParam();
  SetFileModeByte(0x5A);  // a byte no kind gives, to see whether it was written
  SetFileMode(c.kind);
  EXPECT_EQ(FileModeByte(), c.expected);
}

// Kind 5 is the first value past the table's end, so it tests the bound itself.
INSTANTIATE_TEST_SUITE_P(Kinds, SetFileModeTest,
                         ::testing::Values(ModeCase{kReadDenyWrite, 0x20},
                                           ModeCase{kWriteDenyAll, 0x11},
                                           ModeCase{kReadWriteCompat, 0x02},
                                           ModeCase{kReadDenyNone, 0x40},
                                           ModeCase{kWriteDenyNone, 0x41},
                                           // An unknown kind leaves the byte.
                                           ModeCase{7, 0x5A}, ModeCase{5, 0x5A}));

}  // namespace
